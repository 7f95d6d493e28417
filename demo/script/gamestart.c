// Star Catch, the demo game of Tamvero.
//
// Catch the falling gems with your ship and shoot the rocks before they
// hit it. Arrows (or a joystick) move, space fires, Esc gives up a game and
// ends the program from the title; the mouse chooses on the title, F shows
// the frame rate. The best score, the last score and the number of games
// played are kept in the game flags and saved in "demo.dat".
//
// Sprites come from the qoruSprite plug-in, texts from text layers, the
// story before the first game from the scenario file "intro.txt". Music is
// the CD track 2 on the title where the folder has a "cd" track, and the
// MIDI song in the game; effects are waves, one of them IMA ADPCM.
import "qoruSprite"

// Planes, loaded once by LoadPictures.
int SKY = 0;      // the night behind everything, 640 x 480
int STARS = 1;    // near stars on black (their key), scrolled down
int LOGO = 2;     // the title
int SPRITES = 3;  // the sheet below, on magenta
int DIGITS = 4;   // digit d at (24 d, 0), 24 x 30
int WORDS = 5;    // texts, one row of 640 x 40 each (W_ below)
int PANEL = 6;    // the box that overlays blend in, 640 x 160
int CURSOR = 7;   // the mouse pointer, its tip at (1, 1)

// Sounds.
int S_CATCH = 0;  // a gem caught (16-bit PCM)
int S_SHOT = 1;   // a shot (IMA ADPCM)
int S_BOOM = 2;   // a rock hit (8-bit PCM)

// Sprites: frames first, then the sprites that animate through them.
int SP_GEM = 100;     // 100..103: the gem's four frames
int SP_BIG = 104;     // 104..107: the same, twice the size
int SP_ROCK = 110;    // 110..111: the rock's two frames
int SP_SHIP = 30;
int SP_SHOT = 31;
int SP_BONUS = 20;    // the big gem, worth five gems
// 0..5: the falling gems; 10..13: the rocks; 50..54: gems on the title.

// Text layers.
int T_SUB = 0;     // the subtitle, blended over the title
int T_START = 1;   // the menu, opaque
int T_QUIT = 2;
int T_STORY = 3;   // the story before the first game
int T_HINT = 4;

// The sprite sheet: ship (0, 0, 48, 32), life icon (48, 0, 16, 12),
// shot (64, 0, 4, 14), gem frames (24 i, 32, 24, 24) for i = 0..3,
// rock frames (96 + 32 i, 32, 32, 32) for i = 0..1, spark frames
// (24 i, 64, 24, 24) for i = 0..3.

// Rows of WORDS.
int W_START = 0;
int W_HELP = 1;
int W_GOAL = 2;
int W_GAMEOVER = 3;
int W_NEWBEST = 4;
int W_AGAIN = 5;
int W_SCORE = 6;
int W_BEST = 7;

// Game flags.
int F_BEST = 0;
int F_LAST = 1;
int F_GAMES = 2;

int score;
int lives;
int cd;       // 1 when the folder has a CD track to play on the title
int fps;      // the frame-rate display is on
int bonusOn;
int bonusX;
int bonusY;
int mouseX;
int mouseY;
int mouseButtons;
int frame;   // frames since the game began
int starY;   // how far the stars have scrolled
int shipX;
int shipY;
int hurt;    // frames the ship still blinks (and cannot be hit) after a hit
int shake;   // frames the screen still shakes

int shotOn[4];
int shotX[4];
int shotY[4];
int gemOn[6];
int gemX[6];
int gemY[6];
int gemSpeed[6];
int rockOn[4];
int rockX[4];
int rockY[4];
int rockSpeed[4];
int sparkAge[8];   // 0: free; counts up to 16
int sparkX[8];
int sparkY[8];

// Up and down again: the title's bobbing, one step every four frames.
int bob[16] = {0, 2, 4, 5, 6, 5, 4, 2, 0, -2, -4, -5, -6, -5, -4, -2};

void main()
{
	int story;
	LoadGameFlag("demo.dat");   // the first time there is none, and the flags stay 0
	if (LoadPictures() == 0) return;
	LoadSounds();
	MakeSprites();
	MakeTexts();
	SetFPS(60);
	story = 1;
	loop {
		if (Title() == 0) break;
		if (story) {
			if (Story() == 0) break;
			story = 0;
		}
		Play();
		if (GameOver() == 0) break;
	}
	StopMIDI();
	if (cd) CloseCD();
	SaveGameFlag("demo.dat");
}

// 1 when every picture is there.
int LoadPictures()
{
	int failed;
	failed = LoadBitmap("sky.bmp", SKY, 0);
	failed = failed | LoadBitmap("stars.bmp", STARS, 0);
	failed = failed | LoadBitmap("logo.bmp", LOGO, 0);
	failed = failed | LoadBitmap("sprites.bmp", SPRITES, 0);
	failed = failed | LoadBitmap("digits.bmp", DIGITS, 0);
	failed = failed | LoadBitmap("words.bmp", WORDS, 0);
	failed = failed | LoadBitmap("panel.bmp", PANEL, 0);
	failed = failed | LoadBitmap("cursor.bmp", CURSOR, 0);
	// Each picture's top-left pixel is its transparent colour. Sparks are
	// blended, and their magenta must stay out of the mix too.
	EnableBlendColorKey(SPRITES, 1);
	return failed == 0;
}

// Sounds that fail to load stay silent; the game plays on without them.
void LoadSounds()
{
	LoadWave("catch.wav", S_CATCH);
	LoadWave("shot.wav", S_SHOT);
	LoadWave("boom.wav", S_BOOM);
	SetVolumeWave(S_BOOM, -600);
	LoadMIDI("music.mid");
	SetLoopModeMIDI(1);
	cd = 0;
	if (OpenCD() == 0) cd = GetSongMaxCD() >= 2;
	if (cd) SetLoopModeCD(1);
}

void MakeSprites()
{
	int f;
	for (f = 0; f < 4; f++) {
		SetSpriteRect(SP_GEM + f, SPRITES, f * 24, 32, 24, 24);
		SetSpriteRect(SP_BIG + f, SPRITES, f * 24, 32, 24, 24);
		SetSpriteRate(SP_BIG + f, 131072, 131072);
	}
	SetSpriteRect(SP_ROCK, SPRITES, 96, 32, 32, 32);
	SetSpriteRect(SP_ROCK + 1, SPRITES, 128, 32, 32, 32);
	SetSpriteRect(SP_SHIP, SPRITES, 0, 0, 48, 32);
	SetSpriteRect(SP_SHOT, SPRITES, 64, 0, 4, 14);
	for (f = 0; f < 6; f++) {
		SetSpriteAnimation2(f, SP_GEM, 6, SP_GEM + 1, 6, SP_GEM + 2, 6, SP_GEM + 3, 6, -1);
		SetSpriteAniPat(f, f * 4);
	}
	for (f = 0; f < 4; f++) {
		SetSpriteAnimation2(10 + f, SP_ROCK, 12, SP_ROCK + 1, 12, -1);
		SetSpriteAniPat(10 + f, f * 6);
	}
	for (f = 0; f < 5; f++) {
		SetSpriteAnimation2(50 + f, SP_GEM, 6, SP_GEM + 1, 6, SP_GEM + 2, 6, SP_GEM + 3, 6, -1);
		SetSpriteAniPat(50 + f, f * 5);
	}
	SetSpriteAnimation(SP_BONUS, SP_BIG, SP_BIG + 1, SP_BIG + 2, SP_BIG + 3, -1);
	// The big gem is drawn from its centre.
	SetSpriteOffset(SP_BONUS, -24, -24);
}

void MakeTexts()
{
	TextFont(T_SUB, 2);
	TextSize(T_SUB, 30);
	TextColor(T_SUB, 255, 240, 200);
	TextBackColor(T_SUB, 60, 40, 120);
	TextBlend(T_SUB, 176);
	TextOut(T_SUB, "〜 星をつかまえろ 〜");
	TextFont(T_START, 0);
	TextSize(T_START, 26);
	TextOut(T_START, "スタート  Start");
	TextFont(T_QUIT, 1);
	TextSize(T_QUIT, 26);
	TextOut(T_QUIT, "おわる  Quit");
	TextFont(T_STORY, 1);
	TextSize(T_STORY, 22);
	TextHeight(T_STORY, 30);
	TextColor(T_STORY, 230, 240, 255);
	TextBackColor(T_STORY, 20, 20, 60);
	TextFont(T_HINT, 4);
	TextSize(T_HINT, 16);
	TextColor(T_HINT, 190, 200, 230);
	TextBackColorDisable(T_HINT);
}

// F switches the frame-rate display on and off, on every screen.
void FrameRateKey()
{
	if (IsPushKey(33) == 0) return;   // F
	fps = !fps;
	if (fps) FPSLayerOn(500, 440);
	else FPSLayerOff();
}

// 1 when the pointer lies on text layer n, drawn at (x, y).
int Pointing(int n, int x, int y)
{
	int w;
	int h;
	TextGetSize(n, &w, &h);
	return Overlap(mouseX, mouseY, 1, 1, x, y, w, h);
}

// The menu item under the pointer shows in yellow, the other in white.
void MenuColour(int n, int on)
{
	if (on) TextColor(n, 255, 220, 90);
	else TextColor(n, 255, 255, 255);
}

// The title: fades in, then waits for space or a click on Start (1), or Esc
// or a click on Quit (0).
int Title()
{
	int t;
	int i;
	int start;
	int quit;
	int clicked;
	t = 0;
	StopMIDI();
	if (cd) PlayCD(2);
	// The pointer shows on the title only.
	MouseLayerOn(CURSOR, 1, 1);
	TextLayerOn(T_SUB, 188, 184);
	TextLayerOn(T_START, 250, 300);
	TextLayerOn(T_QUIT, 250, 340);
	TextLayerOn(T_HINT, 120, 460);
	TextOut(T_HINT, "SPACE or click: start   ESC: quit   F: frame rate");
	clicked = 0;
	loop {
		KeyInput();
		FrameRateKey();
		mouseButtons = 0;
		GetMouseInfo(&mouseX, &mouseY, &mouseButtons);
		start = Pointing(T_START, 250, 300);
		quit = Pointing(T_QUIT, 250, 340);
		MenuColour(T_START, start);
		MenuColour(T_QUIT, quit);
		// A click counts when the button comes up over the item.
		if (mouseButtons & 2) clicked = 1;
		else {
			if (clicked & start) break;
			if (clicked & quit) {
				TitleOff();
				return 0;
			}
			clicked = 0;
		}
		if (IsPushEscKey()) {
			TitleOff();
			return 0;
		}
		if (IsPushSpaceKey()) break;
		if (t < 32) SetBrightness(t * 8 + 8);
		DrawSky();
		// Five gems drift down behind the title, each at its own pace.
		for (i = 0; i < 5; i++) {
			SpriteBltXY(50 + i, (i * 131 + t / 2) % 680 - 24, (i * 89 + t * (i + 2) / 4) % 520 - 24);
		}
		Blt(LOGO, 76, 60 + bob[t / 4 % 16]);
		DrawPanel(280, 110);
		BltRect(WORDS, 232, 410, 0, W_BEST * 40, 60, 40);
		DrawNumber(gameflag[F_BEST], 300, 415, 5);
		t++;
		halt;
	}
	TitleOff();
	return 1;
}

void TitleOff()
{
	MouseLayerOff();
	TextLayerOff(T_SUB);
	TextLayerOff(T_START);
	TextLayerOff(T_QUIT);
	TextLayerOff(T_HINT);
	SetBrightness(256);
}

// The story before the first game, a passage at a time: space goes on,
// Esc ends the program (0).
int Story()
{
	int shown;
	if (OpenSenario("intro.txt", T_STORY) != 0) return 1;
	TextLayerOn(T_STORY, 60, 150);
	TextLayerOn(T_HINT, 220, 440);
	TextOut(T_HINT, "SPACE: next    ESC: quit");
	shown = 0;
	loop {
		// ReadSenario takes the key snapshot itself.
		shown = ReadSenario();
		if (IsPushEscKey()) break;
		if (shown == 1) break;
		DrawSky();
		DrawPanel(120, 160);
		halt;
	}
	TextLayerOff(T_STORY);
	TextLayerOff(T_HINT);
	return shown == 1;
}

// One game, until the last life is lost or Esc gives it up.
void Play()
{
	int i;
	SetBrightness(256);
	if (cd) StopCD();
	PlayMIDI();
	bonusOn = 0;
	score = 0;
	lives = 3;
	frame = 0;
	hurt = 0;
	shake = 0;
	shipX = 296;
	shipY = 420;
	for (i = 0; i < 4; i++) {
		shotOn[i] = 0;
		rockOn[i] = 0;
	}
	for (i = 0; i < 6; i++) gemOn[i] = 0;
	for (i = 0; i < 8; i++) sparkAge[i] = 0;
	loop {
		KeyInput();
		FrameRateKey();
		if (IsPushEscKey()) return;
		MoveShip();
		if (IsPushSpaceKey()) Fire();
		Spawn();
		MoveShots();
		MoveGems();
		MoveRocks();
		MoveSparks();
		DrawField();
		DrawHud();
		if (lives == 0) return;
		frame++;
		halt;
	}
}

// The field stays under the result. After a moment, space plays again (1);
// Esc ends (0).
int GameOver()
{
	int t;
	int newBest;
	newBest = score > gameflag[F_BEST];
	if (newBest) gameflag[F_BEST] = score;
	gameflag[F_LAST] = score;
	gameflag[F_GAMES] = gameflag[F_GAMES] + 1;
	SaveGameFlag("demo.dat");
	t = 0;
	StopMIDI();
	loop {
		KeyInput();
		FrameRateKey();
		if (IsPushEscKey()) return 0;
		if (t > 40) {
			if (IsPushSpaceKey()) return 1;
		}
		MoveSparks();
		DrawField();
		DrawHud();
		DrawPanel(150, 160);
		DrawWords(W_GAMEOVER, 170);
		if (newBest) DrawWords(W_NEWBEST, 216);
		DrawWords(W_AGAIN, 264);
		t++;
		halt;
	}
}

void MoveShip()
{
	if (IsPressLeftKey()) shipX = shipX - 6;
	if (IsPressRightKey()) shipX = shipX + 6;
	if (IsPressUpKey()) shipY = shipY - 4;
	if (IsPressDownKey()) shipY = shipY + 4;
	if (shipX < 0) shipX = 0;
	if (shipX > 592) shipX = 592;
	if (shipY < 300) shipY = 300;
	if (shipY > 440) shipY = 440;
}

// A shot from the ship's nose, when one of the four is free.
void Fire()
{
	int i;
	i = FreeSlot(&shotOn, 4);
	if (i < 0) return;
	shotOn[i] = 1;
	shotX[i] = shipX + 22;
	shotY[i] = shipY - 12;
	PlayWave(S_SHOT);
}

// New gems and rocks; they come faster as the score grows.
void Spawn()
{
	int i;
	int pace;
	pace = 40 - score / 50;
	if (pace < 12) pace = 12;
	if (frame % pace == 0) {
		i = FreeSlot(&gemOn, 6);
		if (i >= 0) {
			gemOn[i] = 1;
			gemX[i] = Rand(616);
			gemY[i] = -24;
			gemSpeed[i] = 2 + Rand(3);
		}
	}
	if ((frame % 600 == 300) & (bonusOn == 0)) {
		bonusOn = 1;
		bonusX = 40 + Rand(560);
		bonusY = -24;
	}
	if (frame % (pace + 23) == 0) {
		i = FreeSlot(&rockOn, 4);
		if (i >= 0) {
			rockOn[i] = 1;
			rockX[i] = Rand(608);
			rockY[i] = -32;
			rockSpeed[i] = 3 + Rand(2) + score / 300;
		}
	}
}

void MoveShots()
{
	int i;
	int j;
	for (i = 0; i < 4; i++) {
		if (shotOn[i]) {
			shotY[i] = shotY[i] - 10;
			if (shotY[i] < -14) shotOn[i] = 0;
			for (j = 0; j < 4; j++) {
				if (shotOn[i] & rockOn[j] & Overlap(shotX[i], shotY[i], 4, 14, rockX[j], rockY[j], 32, 32)) {
					shotOn[i] = 0;
					rockOn[j] = 0;
					score = score + 5;
					Spark(rockX[j] + 4, rockY[j] + 4);
					PlayWave(S_BOOM);
				}
			}
		}
	}
}

void MoveGems()
{
	int i;
	if (bonusOn) {
		bonusY = bonusY + 2;
		if (bonusY > 504) bonusOn = 0;
		if (bonusOn & Overlap(bonusX - 24, bonusY - 24, 48, 48, shipX + 2, shipY, 44, 32)) {
			bonusOn = 0;
			score = score + 50;
			Spark(bonusX - 12, bonusY - 12);
			PlayWave(S_CATCH);
		}
	}
	for (i = 0; i < 6; i++) {
		if (gemOn[i]) {
			gemY[i] = gemY[i] + gemSpeed[i];
			if (gemY[i] > 480) gemOn[i] = 0;
			if (gemOn[i] & Overlap(gemX[i], gemY[i], 24, 24, shipX + 2, shipY, 44, 32)) {
				gemOn[i] = 0;
				score = score + 10;
				Spark(gemX[i], gemY[i]);
				PlayWave(S_CATCH);
			}
		}
	}
}

void MoveRocks()
{
	int i;
	if (hurt > 0) hurt--;
	for (i = 0; i < 4; i++) {
		if (rockOn[i]) {
			rockY[i] = rockY[i] + rockSpeed[i];
			if (rockY[i] > 480) rockOn[i] = 0;
			if (rockOn[i] & (hurt == 0) & Overlap(rockX[i] + 4, rockY[i] + 4, 24, 24, shipX + 8, shipY + 8, 32, 22)) {
				rockOn[i] = 0;
				lives = lives - 1;
				hurt = 90;
				shake = 20;
				PlayWave(S_BOOM);
				Spark(rockX[i] + 4, rockY[i] + 4);
			}
		}
	}
}

// A burst at (x, y) that lives sixteen frames.
void Spark(int x, int y)
{
	int i;
	i = FreeSlot(&sparkAge, 8);
	if (i < 0) return;
	sparkAge[i] = 1;
	sparkX[i] = x;
	sparkY[i] = y;
}

void MoveSparks()
{
	int i;
	for (i = 0; i < 8; i++) {
		if (sparkAge[i]) sparkAge[i]++;
		if (sparkAge[i] > 16) sparkAge[i] = 0;
	}
}

void DrawField()
{
	int i;
	int glow;
	// A hit shakes the whole picture: the frame is shown shifted, and the
	// strips it leaves get the fill colour.
	if (shake > 0) {
		shake--;
		SetSecondaryOffset(Rand(9) - 4, Rand(9) - 4);
		if (shake == 0) SetSecondaryOffset(0, 0);
	}
	DrawSky();
	for (i = 0; i < 6; i++) {
		if (gemOn[i]) SpriteBltXY(i, gemX[i], gemY[i]);
	}
	if (bonusOn) SpriteBltXY(SP_BONUS, bonusX, bonusY);
	for (i = 0; i < 4; i++) {
		if (rockOn[i]) SpriteBltXY(10 + i, rockX[i], rockY[i]);
		if (shotOn[i]) SpriteBltXY(SP_SHOT, shotX[i], shotY[i]);
	}
	// After a hit the ship blinks; after the last one it is gone.
	if ((lives > 0) & (hurt / 4 % 2 == 0)) SpriteBltXY(SP_SHIP, shipX, shipY);
	// Sparks glow over the field, fading as they grow. The two weights add
	// up to 256, so no channel runs over.
	for (i = 0; i < 8; i++) {
		if (sparkAge[i]) {
			glow = 240 - sparkAge[i] * 8;
			BlendBltRect(SPRITES, sparkX[i], sparkY[i], (sparkAge[i] - 1) / 4 * 24, 64, 24, 24, glow, glow, glow, 256 - glow, 256 - glow, 256 - glow);
		}
	}
}

// The bar at the top: score, lives and the best score over a translucent band.
void DrawHud()
{
	int i;
	DrawPanel(0, 40);
	BltRect(WORDS, 8, 0, 0, W_SCORE * 40, 64, 40);
	DrawNumber(score, 76, 5, 5);
	for (i = 0; i < lives; i++) BltRect(SPRITES, 276 + i * 24, 14, 48, 0, 16, 12);
	BltRect(WORDS, 430, 0, 0, W_BEST * 40, 60, 40);
	DrawNumber(gameflag[F_BEST], 500, 5, 5);
}

// The sky, and the stars scrolling down over it.
void DrawSky()
{
	starY = (starY + 2) % 480;
	BltFast(SKY, 0, 0);
	Blt(STARS, 0, starY - 480);
	Blt(STARS, 0, starY);
}

// The panel's top h rows at y, mixed in over what is there.
void DrawPanel(int y, int h)
{
	BlendBltRect(PANEL, 0, y, 0, 0, 640, h, 176, 176, 176, 80, 80, 80);
}

void DrawWords(int row, int y)
{
	BltRect(WORDS, 0, y, 0, row * 40, 640, 40);
}

// n in `count` digits, leading zeros included, from (x, y) to the right.
void DrawNumber(int n, int x, int y, int count)
{
	int i;
	for (i = count - 1; i >= 0; i--) {
		BltRect(DIGITS, x + i * 24, y, n % 10 * 24, 0, 24, 30);
		n = n / 10;
	}
}

// The first free one of n slots (a zero in on[0..n-1]), or -1.
int FreeSlot(int *on, int n)
{
	int i;
	for (i = 0; i < n; i++) {
		if (on[i] == 0) return i;
	}
	return -1;
}

// 1 when the rectangles (ax, ay, aw, ah) and (bx, by, bw, bh) overlap.
int Overlap(int ax, int ay, int aw, int ah, int bx, int by, int bw, int bh)
{
	return (ax < bx + bw) & (bx < ax + aw) & (ay < by + bh) & (by < ay + ah);
}
