/* A tiny script whose only declaration has no closing semicolon. */
void main()
{
	int i
}
