#include <scratch_system.h>
#include <QString>

#ifndef SCRATCH_VALUE
#define SCRATCH_VALUE 1
#endif
#define SCRATCH_TEXT(value) #value
#define SCRATCH_MARK(value) "scratch-value=" SCRATCH_TEXT(value) ";"

// The value the header gave when this was compiled, for the check to read.
extern "C" const char ScratchValueMark[] = SCRATCH_MARK(SCRATCH_VALUE);

QString ScratchValue() { return QString::fromLatin1(ScratchValueMark); }
