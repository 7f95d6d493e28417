// A picture that loads only with a display: a fault tells otherwise.
int r;
void main()
{
	int z;
	z = 0;
	if (LoadBitmap("pixel.bmp", 0, 0) != 0) r = 1 / z;
}
