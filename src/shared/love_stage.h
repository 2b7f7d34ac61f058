// The three stages of the love meter, as everything that answers a stage names them (the rule that
// puts the meter in one is the couple's: couple/love_meter.h).
#pragma once

namespace sbs {

enum class LoveStage { Strangers, Friends, Lovers };

const char* loveStageName(LoveStage stage);

}  // namespace sbs
