// The in-game overlay, on the node tagged "UIM": the love gauge drawn from the couple's `Heart`,
// the diamond counter, the level label and the touch hint; and the end page, hidden during play.
#pragma once

#include "platform/scene/component.h"
#include "platform/scene/node.h"

namespace sbs {

class PlayerControl;
class CreateTerrain;
class Image;
class Text;
class Button;

class UIManager : public Behaviour {
  SBS_COMPONENT(UIManager)

 public:
  // --- operations ----------------------------------------------------------------------------
  void Init();
  void InitSlide();
  void ChangeSlideAndHandle();
  void UpdateZhuanShiText();
  void UpdateLevelText();
  void HideTeaching();

  // --- hooks ---------------------------------------------------------------------------------
  void onCreate() override;
  void onStart() override;

 private:
  // Found at creation, in this order.
  PlayerControl* PC = nullptr;
  CreateTerrain* CT = nullptr;
  NodeRef SliderLoveFill;
  Image* RightLove = nullptr;
  Image* LeftLove = nullptr;
  Image* RightLine = nullptr;
  Image* LeftLine = nullptr;
  Text* ZhuanShiNumText = nullptr;
  Text* LevelText = nullptr;
  Text* EndText = nullptr;
  NodeRef GameInterface;
  NodeRef GemaWate;
  Image* EndImage = nullptr;
  Button* ContinueButton = nullptr;
  Button* RetryButton = nullptr;
  Text* GILVText = nullptr;
  NodeRef Teaching;
  NodeRef HeartFX;
};

}  // namespace sbs
