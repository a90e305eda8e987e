#pragma once

class QWidget;

namespace velmora {

class AppLocalizations;

// The catalogue of a view: the one provided by the nearest widget above it (the root view
// provides the catalogue of the chosen language and sends LanguageChange when it changes).
struct L10nContext {
    static void provide(const QWidget *root, const AppLocalizations *catalogue);
    static void withdraw(const QWidget *root, const AppLocalizations *catalogue);
    // A view without a catalogue above it is a programming error (std::logic_error).
    static const AppLocalizations &l10n(const QWidget *view);
    // Null while no catalogue is above it yet (a view built before it is placed).
    static const AppLocalizations *find(const QWidget *view);
};

} // namespace velmora
