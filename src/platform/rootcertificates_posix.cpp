#include "rootcertificates.h"

namespace platform {

std::vector<QByteArray> systemRootCertificates() {
    return {};
}

} // namespace platform
