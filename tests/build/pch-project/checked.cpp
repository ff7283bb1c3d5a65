#include <scratch_system.h>
#include <QString>

int ScratchValue()
{
#ifdef SCRATCH_VALUE
    return SCRATCH_VALUE;
#else
    return QString("1").toInt();
#endif
}
