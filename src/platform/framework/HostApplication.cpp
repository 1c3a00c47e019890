#include "HostApplication.h"

namespace framework {

HostApplication& HostApplication::instance() {
    static HostApplication application;
    return application;
}

}  // namespace framework
