void main()
{
  halt;
}
