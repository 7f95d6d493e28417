void main()
{
  CallScript("callee.c");
  halt;
  sprintf(string[0], "%d", 7);
}
