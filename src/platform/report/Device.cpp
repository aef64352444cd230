/*
 * Supplies the defaults that devices inherit, including an empty abort().
 */
#include "Device.h"

namespace kestu::report {

Device::~Device() = default;

void Device::abort() {}

} // namespace kestu::report
