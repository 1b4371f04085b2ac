#pragma once

#include "shell/IBriskoChatsController.h"

#include <cstddef>
#include <memory>
#include <vector>

class BriskoVoiceButton;

// A list of the screen: each entry is a post, and a voice post (not deleted) also has its
// voice bubble; `messages` alone is what the owner reads.
struct BriskoEntryList {
    IBriskoChatsController::MessageList messages;
    std::vector<std::shared_ptr<BriskoVoiceButton>> bubbles;  // null for an entry without one

    size_t size() const { return messages.size(); }
    bool empty() const { return messages.empty(); }
    void clear() {
        messages.clear();
        bubbles.clear();
    }
    void insert(size_t at, std::shared_ptr<BriskoChatMessage> message, std::shared_ptr<BriskoVoiceButton> bubble) {
        messages.insert(messages.begin() + static_cast<std::ptrdiff_t>(at), std::move(message));
        bubbles.insert(bubbles.begin() + static_cast<std::ptrdiff_t>(at), std::move(bubble));
    }
    void append(std::shared_ptr<BriskoChatMessage> message, std::shared_ptr<BriskoVoiceButton> bubble) {
        insert(size(), std::move(message), std::move(bubble));
    }
    // Inserts the entries of `other` at `at`, in their order.
    void insertAll(size_t at, const BriskoEntryList& other) {
        const auto offset = static_cast<std::ptrdiff_t>(at);
        messages.insert(messages.begin() + offset, other.messages.begin(), other.messages.end());
        bubbles.insert(bubbles.begin() + offset, other.bubbles.begin(), other.bubbles.end());
    }
    void erase(size_t at) {
        messages.erase(messages.begin() + static_cast<std::ptrdiff_t>(at));
        bubbles.erase(bubbles.begin() + static_cast<std::ptrdiff_t>(at));
    }
};
