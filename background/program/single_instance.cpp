/*
 * Claims a per-session mutex name; ERROR_ALREADY_EXISTS tells a later copy from the first.
 */
#include "background/program/single_instance.h"

namespace veltrane::background {

SingleInstance::SingleInstance() : mutex_(CreateMutexW(nullptr, TRUE, L"Local\\Veltrane.Drovask.Instance")) {
    first_ = mutex_ && GetLastError() != ERROR_ALREADY_EXISTS;
}

}  // namespace veltrane::background
