/* The benchmark programs in C, compiled once without and once with
   optimization. The size arrives at run time, so nothing folds away. */
#include <stdlib.h>

#define JOIN2(a, b) a##b
#define JOIN(a, b) JOIN2(a, b)
#define NAME(n) JOIN(n, PROGRAM_SUFFIX)

static int fib(int n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); }

int NAME(c_fib)(int n) { return fib(n); }

int NAME(c_loop)(int n) {
  int s = 0;
  for (int i = 0; i < n; i++)
    for (int j = 0; j < n; j++) s = s + (i * j) % 7;
  return s;
}

int NAME(c_sieve)(int n, int repeat) {
  int* flags = malloc(sizeof(int) * (size_t)(n + 1));
  int count = 0;
  for (int r = 0; r < repeat; r++) {
    for (int i = 2; i <= n; i++) flags[i] = 1;
    count = 0;
    for (int i = 2; i <= n; i++) {
      if (flags[i]) {
        count++;
        for (int j = i + i; j <= n; j += i) flags[j] = 0;
      }
    }
  }
  free(flags);
  return count;
}
