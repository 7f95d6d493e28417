// Called now and then: its import is loaded for it and released after it.
import "glimfit"

int value;

void main()
{
	IsGlimfit("x=12", "x=%d", &value);
}
