// The host's services: features, preferences, translation and facts about the installation.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "korvex/ka.h"

// ---- Features -----------------------------------------------------------------------------------

/// What the builtin `feature` reaches by name: a gateway, an action, or else an integer.
struct svFeature {
    std::string name;
    int value = 0;
    void (*onChange)(int value) = nullptr;
    void (*action)() = nullptr;
    GatewayHandler gateway = nullptr;
};

/// Names are compared ignoring case. The record belongs to the host and lives until exit.
svFeature* svFindFeatureEntry(std::string_view name);
bool svIsFeatureRegistered(std::string_view name);
/// Whether the feature exists and its value is not 0.
bool svIsFeatureEnabled(std::string_view name);

/// Each of these replaces an earlier feature of that name.
void svRegisterFeature(std::string_view name, int value, void (*onChange)(int),
                       GatewayHandler gateway);
void svRegisterOneArg(std::string_view name, int value, void (*onChange)(int));

// ---- Preferences and translation ----------------------------------------------------------------

/// The value of a `key=value` line in the file that KORVEX_PREFERENCES names, by default
/// ~/.config/korvex/preferences. Its first letter gives its type: S for a string, B, I.
std::optional<std::string> svGetPref(std::string_view key);

/// The text in the user's language. This host speaks only English, and returns its argument.
const char* svXlate(const char* text) noexcept __attribute__((format_arg(1)));
/// The same, for a translation that is sure to have the conversions of the original.
const char* svXlateSafe(const char* text) noexcept __attribute__((format_arg(1)));

/// The subfolder that holds translated help files: the language of the user's locale, such as "de".
std::string svLookInSubdirectory();

const char* svGetDefaultCharacterSet() noexcept;

// ---- The installation ---------------------------------------------------------------------------

/// The folder above that of the host library.
const std::string& svKorvexRoot();
/// The folder of the programs, without a final slash.
std::string svGetBinArchDir();

const char* svKorvexVersion() noexcept;
const char* svKorvexRelease() noexcept;
const char* svKorvexDescription() noexcept;
const char* svKorvexImageDate() noexcept;
const char* svGetJreSignature() noexcept;
bool svIsStudentMode() noexcept;

/// A struct with the fields "ext" and "arch" for each kind of plug-in file.
kaArray* svAllPlxExtensions();
