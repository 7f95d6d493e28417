// The soak game: a small window, room for a few of everything.
void main()
{
	SetConstParam("CAPTION", "soak");
	SetConstParam("TEXTLAYERMAX", 4);
	SetConstParam("SOUNDMAX", 4);
	SetWindow(1, 320, 240, 32);
}
