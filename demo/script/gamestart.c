// A box that the arrow keys move about; space changes its colour.
int x;
int y;
int colour;

void main()
{
	x = 300;
	y = 220;
	colour = 0;
	loop {
		KeyInput();
		if (IsPushEscKey()) return;
		if (IsPressLeftKey()) x = x - 4;
		if (IsPressRightKey()) x = x + 4;
		if (IsPressUpKey()) y = y - 4;
		if (IsPressDownKey()) y = y + 4;
		if (IsPushSpaceKey()) colour = (colour + 1) % 3;
		if (x < 0) x = 0;
		if (x > 600) x = 600;
		if (y < 0) y = 0;
		if (y > 440) y = 440;

		SetFillColorRGB(16, 24, 64);
		ClearSecondary();
		alt {
			case colour == 0: SetFillColorRGB(255, 200, 0);
			case colour == 1: SetFillColorRGB(0, 220, 120);
			default: SetFillColorRGB(230, 60, 90);
		}
		ClearSecondaryRect(x, y, 40, 40);
		halt;
	}
}
