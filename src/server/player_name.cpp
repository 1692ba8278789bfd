#include "server/player_name.h"

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/uspoof.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace nuv::server {

namespace {

// A mapping applied once more for as long as it changes the name: after the
// first round and three more, a name that still changes is refused, as the
// profile's framework (RFC 8264) has it.
constexpr int kMappingRounds = 4;

void Require(UErrorCode status, const char* what) {
    if (U_FAILURE(status)) throw std::runtime_error(std::string("ICU cannot ") + what + ": " + u_errorName(status));
}

const icu::Normalizer2& Nfkc() {
    static const icu::Normalizer2* const nfkc = [] {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Normalizer2* instance = icu::Normalizer2::getNFKCInstance(status);
        Require(status, "load NFKC");
        return instance;
    }();
    return *nfkc;
}

icu::UnicodeString Normalized(const icu::UnicodeString& text) {
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString normalized = Nfkc().normalize(text, status);
    Require(status, "normalize a name");
    return normalized;
}

// The profile's additional mapping: every space character (Zs) becomes
// U+0020, none is left at either end, and a run of them becomes one.
icu::UnicodeString MapSpaces(const icu::UnicodeString& text) {
    icu::UnicodeString mapped;
    bool blank = false;
    for (int32_t at = 0; at < text.length(); at = text.moveIndex32(at, 1)) {
        const UChar32 c = text.char32At(at);
        if (u_charType(c) == U_SPACE_SEPARATOR) {
            blank = true;
            continue;
        }
        if (blank && !mapped.isEmpty()) mapped.append(u' ');
        blank = false;
        mapped.append(c);
    }
    return mapped;
}

icu::UnicodeString KeptForm(const icu::UnicodeString& text) { return Normalized(MapSpaces(text)); }

icu::UnicodeString LowerForm(const icu::UnicodeString& text) {
    icu::UnicodeString lower = text;
    return Normalized(lower.toLower(icu::Locale::getRoot()));
}

// `map` applied until the text no longer changes; nothing when it still
// changes after the last round.
std::optional<icu::UnicodeString> Settled(icu::UnicodeString text,
                                          icu::UnicodeString (*map)(const icu::UnicodeString&)) {
    for (int round = 0; round < kMappingRounds; ++round) {
        icu::UnicodeString next = map(text);
        if (next == text) return text;
        text = std::move(next);
    }
    return std::nullopt;
}

std::string Utf8(const icu::UnicodeString& text) {
    std::string utf8;
    text.toUTF8String(utf8);
    return utf8;
}

bool Unassigned(UChar32 c) { return u_charType(c) == U_UNASSIGNED; }

bool ControlOrFormat(UChar32 c) {
    constexpr std::uint32_t kCategories = U_GC_CC_MASK | U_GC_CF_MASK | U_GC_ZL_MASK | U_GC_ZP_MASK | U_GC_CS_MASK;
    return (U_GET_GC_MASK(c) & kCategories) != 0;
}

bool Invisible(UChar32 c) { return u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT); }

// A conjoining jamo left after NFKC is one that makes no syllable with its
// neighbours; the profile's class refuses them all.
bool LoneJamo(UChar32 c) {
    const auto type = static_cast<UHangulSyllableType>(u_getIntPropertyValue(c, UCHAR_HANGUL_SYLLABLE_TYPE));
    return type == U_HST_LEADING_JAMO || type == U_HST_VOWEL_JAMO || type == U_HST_TRAILING_JAMO;
}

bool StackingMark(UChar32 c) { return (U_GET_GC_MASK(c) & (U_GC_MN_MASK | U_GC_ME_MASK)) != 0; }

// What the class of free-form text refuses beyond the shared rule (which
// takes the private-use areas), each in the words the refusal gives.
struct CodePointRule {
    bool (*breaks)(UChar32);
    const char* refusal;
};

constexpr CodePointRule kCodePointRules[] = {
    {Unassigned, "the name holds an unassigned code point"},
    {ControlOrFormat, "the name holds a control or format character"},
    {Invisible, "the name holds an invisible character"},
    {LoneJamo, "the name holds a Hangul jamo outside a syllable"},
};

// The spoof checker's findings, each with its refusal.
struct SpoofRule {
    std::int32_t check;
    const char* refusal;
};

constexpr SpoofRule kSpoofRules[] = {
    {USPOOF_RESTRICTION_LEVEL, "the name mixes scripts so that it can pass for another name"},
    {USPOOF_MIXED_NUMBERS, "the name mixes digits of different numbering systems"},
    {USPOOF_INVISIBLE, "the name repeats a mark on one character"},
    {USPOOF_HIDDEN_OVERLAY, "the name hides a mark in the letter it is on"},
};

struct CloseSpoofChecker {
    void operator()(USpoofChecker* checker) const { uspoof_close(checker); }
};

// One checker for every thread: ICU's checks of a single string are safe to
// make side by side on one checker once it is set up.
const USpoofChecker& SpoofChecker() {
    static const std::unique_ptr<USpoofChecker, CloseSpoofChecker> checker = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<USpoofChecker, CloseSpoofChecker> opened(uspoof_open(&status));
        std::int32_t checks = 0;
        for (const SpoofRule& rule : kSpoofRules) checks |= rule.check;
        uspoof_setChecks(opened.get(), checks, &status);
        uspoof_setRestrictionLevel(opened.get(), USPOOF_HIGHLY_RESTRICTIVE);
        Require(status, "open its spoof checker");
        return opened;
    }();
    return *checker;
}

std::string Refusal(const icu::UnicodeString& kept) {
    if (kept.isEmpty()) return "the name is only blanks";
    // The shared rule again: the mapping may have made what it refuses
    // (U+3164 becomes the filler U+1160) or lengthened the name.
    if (std::string refusal = PlayerNameRefusal(Utf8(kept)); !refusal.empty()) return refusal;
    int marks = 0;
    for (int32_t at = 0; at < kept.length(); at = kept.moveIndex32(at, 1)) {
        const UChar32 c = kept.char32At(at);
        for (const CodePointRule& rule : kCodePointRules) {
            if (rule.breaks(c)) return rule.refusal;
        }
        marks = StackingMark(c) ? marks + 1 : 0;
        if (marks > kLongestMarkRun) return "the name stacks more than 4 marks on one character";
    }
    UErrorCode status = U_ZERO_ERROR;
    const std::int32_t found = uspoof_check2(&SpoofChecker(), kept.getBuffer(), kept.length(), nullptr, &status);
    Require(status, "check a name for spoofing");
    for (const SpoofRule& rule : kSpoofRules) {
        if ((found & rule.check) != 0) return rule.refusal;
    }
    return {};
}

}  // namespace

PlayerNameCheck CheckPlayerName(std::string_view name) {
    std::string refusal = PlayerNameRefusal(name);
    if (name.empty()) refusal += " (give 1 to 24 characters as ?name=...)";
    if (!refusal.empty()) return {{}, refusal};
    // Valid UTF-8 by now, so nothing is replaced on the way in.
    const std::optional<icu::UnicodeString> kept = Settled(
        icu::UnicodeString::fromUTF8(icu::StringPiece(name.data(), static_cast<int32_t>(name.size()))), KeptForm);
    if (!kept) return {{}, "the name does not settle under the name rule's mapping"};
    if (std::string why = Refusal(*kept); !why.empty()) return {{}, why};
    return {Utf8(*kept), {}};
}

std::string PlayerNameComparisonForm(std::string_view kept) {
    const icu::UnicodeString text =
        icu::UnicodeString::fromUTF8(icu::StringPiece(kept.data(), static_cast<int32_t>(kept.size())));
    const std::optional<icu::UnicodeString> settled = Settled(text, LowerForm);
    return Utf8(settled ? *settled : LowerForm(text));
}

}  // namespace nuv::server
