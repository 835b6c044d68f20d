#include "emulator/FaultPlan.h"

namespace ostrevan::sim::emulator {

FaultPlan::FaultPlan(const FaultChoices& choices)
    : dropShare_(choices.dropShare), dropEvery_(choices.dropEvery), delayMs_(choices.delayMs),
      random_(choices.seed) {}

bool FaultPlan::DropNextReply() {
    ++replies_;
    if (dropEvery_ != 0 && replies_ % dropEvery_ == 0) {
        return true;
    }
    if (dropShare_ <= 0.0) {
        return false;
    }
    return std::uniform_real_distribution<double>(0.0, 1.0)(random_) < dropShare_;
}

} // namespace ostrevan::sim::emulator
