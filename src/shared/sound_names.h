// The clips of assets/sounds/ that game behaviours play by name at their events (the effect
// prefabs and the levels name theirs in their files). A test checks that each one exists.
#pragma once

#include <array>
#include <string_view>

namespace sbs::sounds {

inline constexpr std::string_view kDiamond = "diamond";
inline constexpr std::string_view kSplash = "splash";  // stepping into a pool
inline constexpr std::string_view kDrain = "drain";    // each loss of love in it
inline constexpr std::string_view kFloorButton = "floor_button";
inline constexpr std::string_view kStairs = "stairs";  // the flights rising
inline constexpr std::string_view kJoin = "join";
inline constexpr std::string_view kPart = "part";
inline constexpr std::string_view kPit = "pit";
inline constexpr std::string_view kWedding = "ending_wedding";
inline constexpr std::string_view kDance = "ending_dance";
inline constexpr std::string_view kParting = "ending_parting";
inline constexpr std::string_view kClick = "ui_click";  // the buttons of the pages
inline constexpr std::string_view kStart = "start";     // the first tap sets the couple walking
inline constexpr std::string_view kEndPage = "page_end";
inline constexpr std::string_view kRetryPage = "page_retry";
inline constexpr std::string_view kStageUp = "stage_up";  // the outfits change to a closer stage
inline constexpr std::string_view kStageDown = "stage_down";

inline constexpr std::array kAll{kDiamond, kSplash,  kDrain,     kFloorButton, kStairs,   kJoin,
                                 kPart,    kPit,     kWedding,   kDance,       kParting,  kClick,
                                 kStart,   kEndPage, kRetryPage, kStageUp,     kStageDown};

}  // namespace sbs::sounds
