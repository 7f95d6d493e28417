// The game engine's names are known in every mode.
void main()
{
	gameflag[0] = 1;
	gameflag2[1] = bErrorResult;
	sprintf(string[0], "%d", 2);
	if (LoadBitmap("none.bmp", 0, 0) != 0) CallScript("none.c");
}
