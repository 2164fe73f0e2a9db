#include "keyboard/KeyboardBuilder.h"

#include "keyboard/KeyLabel.h"
#include "keyboard/UIEdgeMarker.h"
#include "keyboard/UIPiano.h"
#include "keyboard/UIPianoOctave.h"
#include "platform/Object.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <array>
#include <string>
#include <vector>

namespace ks {

namespace {

constexpr int whiteKeysPerOctave = 7;
// Room between neighbouring white keys, in pixels, so each stands apart.
constexpr float whiteKeyGap = 2.0f;
// Black keys, as fractions of a white key's width and of the keyboard's height.
constexpr float blackKeyWidth = 0.6f;
constexpr float blackKeyHeight = 0.62f;
constexpr float whiteKeyCorner = 6.0f;
constexpr float blackKeyCorner = 4.0f;
// The strip along the keys' top edge, as deep as the white keys' rounding so
// that their tops look square, as where the keys go under a piano's cover.
constexpr float railHeight = whiteKeyCorner + 2.0f;
// Label text as a share of its key's width: a white key's two digits, or a
// black key's two digits and "#" on a key six tenths as wide.
constexpr float whiteLabelShare = 0.42f;
constexpr float blackLabelShare = 0.38f;
// Body text is at least this high; a black key's label may go below it, as
// its key may be too narrow to hold it.
constexpr float bodyTextMinimumMM = 2.5f;

struct KeyPlace {
    int semitone;
    // White keys: the key's slot (0..6); black keys: the white-key boundary its
    // centre sits near, shifted as on a real piano so the groups of two and
    // three black keys spread apart.
    float slot;
};

constexpr std::array<KeyPlace, 7> whiteKeys = {
    {{0, 0}, {2, 1}, {4, 2}, {5, 3}, {7, 4}, {9, 5}, {11, 6}}};
constexpr std::array<KeyPlace, 5> blackKeys = {
    {{1, 1.0f - 0.08f}, {3, 2.0f + 0.08f}, {6, 4.0f - 0.1f}, {8, 5.0f}, {10, 6.0f + 0.1f}}};

RectTransform span(float left, float top, float right, float bottom, Vec2 sizeDelta = {}) {
    RectTransform rect;
    rect.anchorMin = {left, top};
    rect.anchorMax = {right, bottom};
    rect.sizeDelta = sizeDelta;
    return rect;
}

// Sized by the keyboard whenever its keys change width.
void addLabel(Object& key, float top, const Color& color, float widthShare, float minimumMM) {
    Object& label = key.createChild("label");
    label.rect = span(0.0f, top, 1.0f, 0.97f);
    auto& text = label.addComponent<Text>();
    text.color = color;
    text.verticalAlign = VerticalAlign::Bottom;
    text.wrap = false;
    auto& sizing = label.addComponent<KeyLabel>();
    sizing.widthShare = widthShare;
    sizing.minimumHeightMM = minimumMM;
}

Object& addKey(Object& octave, int semitone, const RectTransform& rect, const Color& color,
               float cornerRadius) {
    Object& key = octave.createChild(std::to_string(semitone));
    key.rect = rect;
    auto& image = key.addComponent<Image>();
    image.color = color;
    image.cornerRadius = cornerRadius;
    return key;
}

// Drawn over the keys' tops; pointers go through it to the keys.
void addRail(Object& keyboard) {
    Object& rail = keyboard.createChild("rail");
    rail.rect = span(0.0f, 0.0f, 1.0f, 0.0f, {0.0f, railHeight});
    rail.rect.pivot = {0.5f, 0.0f};
    auto& image = rail.addComponent<Image>();
    image.color = KeyboardBuilder::railColor;
    image.raycastTarget = false;
}

UIEdgeMarker& addEdgeMarker(Object& area, const std::string& name, UIEdgeMarker::Side side) {
    Object& marker = area.createChild(name);
    const bool low = side == UIEdgeMarker::Side::Low;
    marker.rect = RectTransform::at({low ? 0.0f : 1.0f, 0.0f}, {120.0f, 44.0f},
                                    {low ? 8.0f : -8.0f, 8.0f + railHeight});
    auto& card = marker.addComponent<Image>();
    card.color = KeyboardBuilder::backgroundColor;
    card.cornerRadius = 8.0f;
    card.raycastTarget = false;
    Object& labelObject = marker.createChild("label");
    labelObject.rect = RectTransform::fill();
    auto& label = labelObject.addComponent<Text>();
    label.bold = true;
    label.wrap = false;
    auto& component = marker.addComponent<UIEdgeMarker>();
    component.side = side;
    component.label = &label;
    marker.setActive(false);
    return component;
}

} // namespace

void KeyboardBuilder::buildEdgeMarkers(Object& area, UIPiano& piano) {
    piano.lowEdgeMarker = &addEdgeMarker(area, "lowEdgeMarker", UIEdgeMarker::Side::Low);
    piano.highEdgeMarker = &addEdgeMarker(area, "highEdgeMarker", UIEdgeMarker::Side::High);
}

UIPiano& KeyboardBuilder::buildKeyboard(Object& parent, int octaveCount) {
    Object& keyboard = parent.createChild("uiPiano");
    keyboard.rect = RectTransform::at({0.0f, 0.5f}, parent.rect.sizeDelta);
    // Shows through the gaps between the keys; pointers there hit no key.
    auto& background = keyboard.addComponent<Image>();
    background.color = backgroundColor;
    background.raycastTarget = false;
    std::vector<UIPianoOctave*> octaves;
    for (int i = 0; i < octaveCount; ++i) {
        octaves.push_back(&buildOctave(keyboard, i, octaveCount));
    }
    addRail(keyboard);
    return keyboard.addComponent<UIPiano>(std::move(octaves));
}

UIPianoOctave& KeyboardBuilder::buildOctave(Object& keyboard, int octaveIndexInKeyboard,
                                            int octaveCount) {
    Object& octave = keyboard.createChild("octave" + std::to_string(octaveIndexInKeyboard));
    const float share = 1.0f / static_cast<float>(octaveCount);
    octave.rect =
        span(octaveIndexInKeyboard * share, 0.0f, (octaveIndexInKeyboard + 1) * share, 1.0f);
    std::array<Object*, 12> bySemitone{};
    const float white = 1.0f / whiteKeysPerOctave;
    for (const KeyPlace& place : whiteKeys) {
        Object& key = addKey(
            octave, place.semitone,
            span(place.slot * white, 0.0f, (place.slot + 1.0f) * white, 1.0f, {-whiteKeyGap, 0.0f}),
            whiteKeyColor, whiteKeyCorner);
        addLabel(key, 0.8f, whiteLabelColor, whiteLabelShare, bodyTextMinimumMM);
        bySemitone[place.semitone] = &key;
    }
    // Added after the white keys so they are drawn, and hit, in front of them.
    const float halfBlack = blackKeyWidth * white / 2.0f;
    for (const KeyPlace& place : blackKeys) {
        const float centre = place.slot * white;
        Object& key = addKey(octave, place.semitone,
                             span(centre - halfBlack, 0.0f, centre + halfBlack, blackKeyHeight),
                             blackKeyColor, blackKeyCorner);
        addLabel(key, 0.7f, blackLabelColor, blackLabelShare, 0.0f);
        bySemitone[place.semitone] = &key;
    }
    return octave.addComponent<UIPianoOctave>(
        std::vector<Object*>(bySemitone.begin(), bySemitone.end()), octaveIndexInKeyboard);
}

} // namespace ks
