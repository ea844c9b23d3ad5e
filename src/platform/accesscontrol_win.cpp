/*
 * Decides from a security descriptor whether anyone beyond the owner, Administrators and SYSTEM
 * may write. It walks the allowing entries of the access control list and looks for one that
 * carries a write right for any other SID.
 */
#include "accesscontrol_win.h"

#include <initializer_list>

namespace platform::win {

namespace {

// GENERIC_WRITE and GENERIC_ALL are checked as well, since an entry may still hold generic bits
// that are not mapped to file rights.
constexpr ACCESS_MASK writeRights = FILE_WRITE_DATA | FILE_APPEND_DATA | DELETE | WRITE_DAC |
                                    WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL;

// The owner, the Administrators, SYSTEM, and "OWNER RIGHTS", which stands for the owner.
bool isTrusted(PSID sid, PSID owner) {
    if (owner != nullptr && ::EqualSid(sid, owner))
        return true;
    for (const WELL_KNOWN_SID_TYPE trusted :
         {WinBuiltinAdministratorsSid, WinLocalSystemSid, WinCreatorOwnerRightsSid})
        if (::IsWellKnownSid(sid, trusted))
            return true;
    return false;
}

bool grantsOthersWrite(const ACE_HEADER* ace, PSID owner) {
    if ((ace->AceType != ACCESS_ALLOWED_ACE_TYPE &&
         ace->AceType != ACCESS_ALLOWED_CALLBACK_ACE_TYPE) ||
        (ace->AceFlags & INHERIT_ONLY_ACE))
        return false;
    const auto* allowed = reinterpret_cast<const ACCESS_ALLOWED_ACE*>(ace);
    // The SID begins at SidStart inside the entry; the cast only drops const for the Win32 calls.
    auto* sid = const_cast<DWORD*>(&allowed->SidStart);
    return (allowed->Mask & writeRights) != 0 && !isTrusted(sid, owner);
}

} // namespace

bool othersMayWrite(PSECURITY_DESCRIPTOR descriptor) {
    PSID owner = nullptr;
    BOOL ownerDefaulted = FALSE;
    BOOL present = FALSE;
    PACL dacl = nullptr;
    BOOL daclDefaulted = FALSE;
    if (!::GetSecurityDescriptorOwner(descriptor, &owner, &ownerDefaulted) ||
        !::GetSecurityDescriptorDacl(descriptor, &present, &dacl, &daclDefaulted))
        return false;
    if (!present || dacl == nullptr)
        return true;
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        void* ace = nullptr;
        // An entry that GetAce cannot fetch is passed over; the walk goes on with the next index.
        if (::GetAce(dacl, i, &ace) && grantsOthersWrite(static_cast<ACE_HEADER*>(ace), owner))
            return true;
    }
    return false;
}

} // namespace platform::win
