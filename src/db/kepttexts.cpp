/*
 * An open-addressing table whose size is a power of two, so a mask turns a hash into a place.
 * Lookup and insertion both step from there, wrapping at the end, until they meet an empty place.
 */
#include "db/kepttexts.h"

#include <algorithm>
#include <functional>
#include <utility>

std::size_t KeptTexts::HashOf(std::string_view key) {
    // The low bit is forced on because a hash of 0 marks an empty place.
    return std::hash<std::string_view>{}(key) | 1;
}

const QString* KeptTexts::find(std::string_view key) const {
    if (places_.empty()) return nullptr;
    const std::size_t hash = HashOf(key);
    const std::size_t mask = places_.size() - 1;
    for (std::size_t i = hash & mask; places_[i].hash != 0; i = (i + 1) & mask) {
        if (places_[i].hash == hash && places_[i].key == key) return &places_[i].text;
    }
    return nullptr;
}

std::size_t KeptTexts::freePlace(std::size_t hash) const {
    const std::size_t mask = places_.size() - 1;
    std::size_t i = hash & mask;
    while (places_[i].hash != 0) i = (i + 1) & mask;
    return i;
}

const QString* KeptTexts::insert(std::string_view key, const QString& text) {
    // At most half full, so that a miss ends soon.
    if ((size_ + 1) * 2 > places_.size()) {
        // The 33rd text finds (32 + 1) * 2 = 66 > 64 and doubles the table to 128, which moves
        // every text and invalidates pointers handed out earlier.
        std::vector<Place> old(std::max<std::size_t>(64, places_.size() * 2));
        old.swap(places_);
        for (Place& place : old) {
            if (place.hash != 0) places_[freePlace(place.hash)] = std::move(place);
        }
    }
    const std::size_t hash = HashOf(key);
    Place& place = places_[freePlace(hash)];
    place = {hash, std::string(key), text};
    ++size_;
    return &place.text;
}
