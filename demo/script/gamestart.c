// Star Catch, the demo game of Tamvero.
//
// Catch the falling gems with your ship and shoot the rocks before they
// hit it. Arrows move, space fires (and starts a game), Esc ends.
// The best score, the last score and the number of games played are kept
// in the game flags and saved in "demo.dat".

// Planes, loaded once by LoadPictures.
int SKY = 0;      // the night behind everything, 640 x 480
int STARS = 1;    // near stars on black (their key), scrolled down
int LOGO = 2;     // the title
int SPRITES = 3;  // the sheet below, on magenta
int DIGITS = 4;   // digit d at (24 d, 0), 24 x 30
int WORDS = 5;    // texts, one row of 640 x 40 each (W_ below)
int PANEL = 6;    // the box that overlays blend in, 640 x 160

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
	LoadGameFlag("demo.dat");   // the first time there is none, and the flags stay 0
	if (LoadPictures() == 0) return;
	SetFPS(60);
	loop {
		if (Title() == 0) break;
		if (Play() == 0) break;
		if (GameOver() == 0) break;
	}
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
	// Each picture's top-left pixel is its transparent colour. Sparks are
	// blended, and their magenta must stay out of the mix too.
	EnableBlendColorKey(SPRITES, 1);
	return failed == 0;
}

// The title: fades in, then waits for space (1) or Esc (0).
int Title()
{
	int t;
	int i;
	t = 0;
	loop {
		KeyInput();
		if (IsPushEscKey()) return 0;
		if (IsPushSpaceKey()) return 1;
		if (t < 32) SetBrightness(t * 8 + 8);
		DrawSky();
		// Five gems drift down behind the title, each at its own pace.
		for (i = 0; i < 5; i++) {
			BltRect(SPRITES, (i * 131 + t / 2) % 680 - 24, (i * 89 + t * (i + 2) / 4) % 520 - 24, (t / 6 + i) % 4 * 24, 32, 24, 24);
		}
		Blt(LOGO, 76, 60 + bob[t / 4 % 16]);
		DrawPanel(230, 160);
		DrawWords(W_START, 246);
		DrawWords(W_HELP, 300);
		DrawWords(W_GOAL, 334);
		BltRect(WORDS, 232, 420, 0, W_BEST * 40, 60, 40);
		DrawNumber(gameflag[F_BEST], 300, 425, 5);
		t++;
		halt;
	}
}

// One game, until the last life is lost (1) or Esc is pressed (0).
int Play()
{
	int i;
	SetBrightness(256);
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
		if (IsPushEscKey()) return 0;
		MoveShip();
		if (IsPushSpaceKey()) Fire();
		Spawn();
		MoveShots();
		MoveGems();
		MoveRocks();
		MoveSparks();
		DrawField();
		DrawHud();
		if (lives == 0) return 1;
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
	loop {
		KeyInput();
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
				}
			}
		}
	}
}

void MoveGems()
{
	int i;
	for (i = 0; i < 6; i++) {
		if (gemOn[i]) {
			gemY[i] = gemY[i] + gemSpeed[i];
			if (gemY[i] > 480) gemOn[i] = 0;
			if (gemOn[i] & Overlap(gemX[i], gemY[i], 24, 24, shipX + 2, shipY, 44, 32)) {
				gemOn[i] = 0;
				score = score + 10;
				Spark(gemX[i], gemY[i]);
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
		if (gemOn[i]) BltRect(SPRITES, gemX[i], gemY[i], (frame / 6 + i) % 4 * 24, 32, 24, 24);
	}
	for (i = 0; i < 4; i++) {
		if (rockOn[i]) BltRect(SPRITES, rockX[i], rockY[i], 96 + (frame / 12 + i) % 2 * 32, 32, 32, 32);
		if (shotOn[i]) BltRect(SPRITES, shotX[i], shotY[i], 64, 0, 4, 14);
	}
	// After a hit the ship blinks; after the last one it is gone.
	if ((lives > 0) & (hurt / 4 % 2 == 0)) BltRect(SPRITES, shipX, shipY, 0, 0, 48, 32);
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
