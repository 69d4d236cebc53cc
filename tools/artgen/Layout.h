#pragma once

#include <juce_graphics/juce_graphics.h>

// Where the panel places each piece of art, in the panel's 1400 x 1200 base
// coordinates. The pedal image is drawn at pedalOrigin, so its printed legends are
// laid out in panel coordinates and shifted by that origin when drawn.
namespace layout
{
inline constexpr int panelWidth = 1400, panelHeight = 1200;
inline const juce::Point<int> pedalOrigin { 7, 110 };
inline constexpr int pedalWidth = 1385, pedalHeight = 980;

inline const juce::Rectangle<int> knobInputLevel { 241, 294, 121, 119 };
inline const juce::Rectangle<int> knobChorusIntensity { 506, 294, 121, 119 };
inline const juce::Rectangle<int> knobVibDepth { 757, 294, 121, 119 };
inline const juce::Rectangle<int> knobVibRate { 954, 294, 121, 119 };

inline const juce::Rectangle<int> ledChorus { 498, 228, 29, 28 };
inline const juce::Rectangle<int> ledVibrato { 848, 228, 29, 28 };
inline const juce::Rectangle<int> ledLevel { 235, 580, 71, 79 };
inline const juce::Rectangle<int> ledMod { 1091, 580, 75, 79 };

inline const juce::Rectangle<int> powerSwitch { 1204, 268, 52, 170 };
inline const juce::Rectangle<int> impedanceSwitch { 147, 334, 90, 94 };
inline const juce::Rectangle<int> footswitchMode { 204, 832, 102, 93 };
inline const juce::Rectangle<int> footswitchChVib { 1101, 832, 102, 93 };

// Frame geometry of the strips.
inline constexpr int knobFrames = 128, knobFrameWidth = 121, knobFrameHeight = 119;
inline constexpr int ledBigFrames = 128, ledFrameHeight = 79;
inline constexpr int ledSmallFrames = 2, ledSmallWidth = 29, ledSmallHeight = 28;

// The knob's pointer sweeps this arc (radians from 12 o'clock, clockwise); the
// printed scale around each knob uses the same arc.
inline constexpr float knobStartAngle = -150.0f * juce::MathConstants<float>::pi / 180.0f;
inline constexpr float knobEndAngle = 150.0f * juce::MathConstants<float>::pi / 180.0f;

// The logo is drawn at 0.24 of its own size into the top bar's (20, 16, 206, 60).
inline constexpr float logoScale = 0.24f;
inline constexpr float logoWidth = 858.0f, logoHeight = 250.0f;

inline constexpr int aboutLogoWidth = 165, aboutLogoHeight = 32;
} // namespace layout
