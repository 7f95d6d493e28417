// Configures the platform before the window exists.
void main()
{
	SetConstParam("CAPTION", "Tamvero demo: arrows move, space recolours, Esc ends");
	SetWindow(1, 640, 480, 32);
}
