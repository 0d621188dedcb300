// The game's words: one table keyed by the name the code uses for each text, with the Chinese text (the game's
// own, and the default) and an English one. A label that shows a table text carries a Localized_Text, which
// writes it again whenever the language in play changes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/World.h"
#include "engine/ui/Text.h"

enum class Language { 中文 = 0, English = 1 };

namespace Texts {

// The language in play (Chinese until something chooses another).
Language Current();
void Use(Language language);
// Counts every change of the language, so a label can tell it is out of date.
unsigned Generation();

// "zh" or "en"; and back (nothing for a code the game does not speak).
const char* Code(Language language);
std::optional<Language> From_Code(std::string_view code);

// A language asked for from outside (the command line, the page's address) before the saved setting is read: it
// is taken, and kept, in place of the setting.
void Request(Language language);
std::optional<Language> Requested();
void Clear_Request();

bool Has(std::string_view key);
// The key's text in the language in play (in another when given); an unknown key is written to the log and shows
// as itself.
std::string_view Get(std::string_view key);
std::string_view Get(std::string_view key, Language language);
// The text with each "{}" replaced by the next argument, in order.
std::string Format(std::string_view key, const std::vector<std::string>& args);

}  // namespace Texts

// On a label's object: shows the table's text for `key` (with `args` in its gaps) in the language in play.
class Localized_Text : public fw::Behaviour {
    FW_COMPONENT(Localized_Text)
    Localized_Text() = default;

    std::string key;
    std::vector<std::string> args;
    fw::Ref<fw::Text> label;

    // Shows that text now and keeps it in the language in play.
    void Show(std::string key, std::vector<std::string> args = {});
    void Refresh();
    void OnFirstFrame() override { Refresh(); }
    void OnFrame() override;

  private:
    unsigned shown_ = ~0u;
};

// Gives `label` the table's text for `key` and keeps it in the language in play.
Localized_Text& Localize(fw::Text& label, std::string key, std::vector<std::string> args = {});
