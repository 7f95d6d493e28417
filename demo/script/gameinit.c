// Configures the platform before the window exists.
void main()
{
	SetConstParam("CAPTION", "Star Catch - the Tamvero demo");
	SetWindow(1, 640, 480, 32);
}
