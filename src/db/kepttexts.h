#pragma once

#include <QString>
#include <string>
#include <string_view>
#include <vector>

// Texts found by the bytes they were made from, for the texts a list of rows repeats. An open
// table with its keys beside their hashes: one look touches one run of places, where a table of
// linked nodes chases a pointer per key. A text's place holds until the next insertion.
class KeptTexts {
  public:
    const QString* find(std::string_view key) const;
    // For a key not held yet.
    const QString* insert(std::string_view key, const QString& text);
    std::size_t size() const { return size_; }

  private:
    struct Place {
        std::size_t hash = 0;  // 0: empty
        std::string key;
        QString text;
    };
    static std::size_t HashOf(std::string_view key);
    // The first empty place from the hash's own on.
    std::size_t freePlace(std::size_t hash) const;
    std::vector<Place> places_;
    std::size_t size_ = 0;
};
