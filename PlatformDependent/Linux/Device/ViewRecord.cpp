#include "PlatformDependent/Linux/Device/ViewRecord.h"

ViewRecord& GetGameViewRecord()
{
    static ViewRecord view;
    return view;
}
