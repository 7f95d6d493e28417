// The sum of 1 to 100, and a frame yield on the way.
int r;
int sum(int n) { int s; s = 0; while (n > 0) { s = s + n; n--; } return s; }
void main() { r = sum(50); halt; r = sum(100); }
