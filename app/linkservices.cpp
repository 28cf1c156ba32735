#include "app/localstrings.h"
#include "base/localtext.h"

namespace {

// Installed when the core library loads, so the folders below the shell read its texts in every
// program and test that links it, without a start-up step.
bool installLinkServices()
{
    LocalText::setLookup([](const QString &textId) { return LocalStrings::getInstance()->getLocalTextValue(textId); });
    return true;
}

[[maybe_unused]] const bool kLinkServicesInstalled = installLinkServices();

} // namespace
