#include "game/run/Temp_Data.h"

void Temp_Data::OnFirstFrame() {
    GetWorld().DontDestroyOnLoad(Owner());
}
