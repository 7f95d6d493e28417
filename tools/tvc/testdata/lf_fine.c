// Its lines end in LF only, so this comment runs to the end.
void main()
{
}
