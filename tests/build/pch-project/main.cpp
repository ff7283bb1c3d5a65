#include <cstdio>

int ScratchValue();

int main()
{
    std::printf("%d\n", ScratchValue());
    return 0;
}
