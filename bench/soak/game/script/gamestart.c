// Exercises every subsystem every frame for gameflag[0] frames (pacing
// off), then saves the frame count it reached in gameflag[1].
import "qoruSprite"

int frames;
int i;
int block;
int passage[128];

void main()
{
	LoadGameFlag("soak.dat");
	frames = gameflag[0];
	if (frames <= 0) frames = 100000;
	SetFPS(0);
	LoadBitmap("soak.bmp", 0, 0);
	LoadWave("soak.wav", 0);
	LoadMIDI("soak.mid");
	SetSprite(0, 0);
	SetSpriteAnimation(1, 0, 0, -1);
	for (i = 0; i < frames; i++) {
		// Planes made and dropped, copies, scaled copies and blends.
		CreateSurface(1, 32 + i % 16, 24);
		Blt(1, i % 300, 10);
		BltR(0, 4, 4, 65536 + (i % 8) * 8192, 65536);
		BlendBlt(0, 100, 100, 128, 128, 128, 128, 128, 128);
		ReleaseBitmap(1);
		// Text layers, opaque and blended.
		TextLayerOn(0, 8, 8);
		sprintf(&passage, "frame %d", i);
		TextOut(0, &passage);
		TextBlend(1, 128 + i % 128);
		TextLayerOn(1, 8, 40);
		TextOut(1, "ƒ\[ƒN");
		if (i % 3 == 0) TextLayerOff(1);
		// Sounds and music started and stopped.
		if (i % 30 == 0) PlayWave(0);
		if (i % 500 == 0) { ReleaseWave(0); LoadWave("soak.wav", 0); }
		if (i % 200 == 0) PlayMIDI();
		if (i % 200 == 100) StopMIDI();
		// Scenario passages read to the end, then opened again.
		if (i % 10 == 0) {
			if (ReadSenarioToString(&passage) != 0) OpenSenario2("soak.txt");
		}
		// Blocks from new and a sprite drawn through the plug-in.
		block = new(1000 + i % 5000);
		delete(block);
		SpriteMove(0, i % 200, 120);
		SpriteBlt(1);
		// A called script, which imports a plug-in of its own each time.
		if (i % 50 == 0) CallScript("script/called.c");
		halt;
	}
	gameflag[1] = i;
	SaveGameFlag("soak.dat");
}
