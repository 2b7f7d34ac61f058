// Registers the component types that scene files may name: the engine's own and the game's.
#include "game_types.h"

#include "contacts/man_contacts.h"
#include "contacts/pit_dust.h"
#include "contacts/pool_splash.h"
#include "contacts/stage_flourish.h"
#include "contacts/woman_contacts.h"
#include "couple/climb_stairs.h"
#include "couple/player_control.h"
#include "game/scene_contracts.h"
#include "scenery/backdrop_spin.h"
#include "scenery/camera_shake.h"
#include "scenery/rotate_z.h"
#include "scenery/second_camera.h"
#include "scenery/show_stairs.h"
#include "scenery/transparent_control.h"
#include "scenery/wedding_confetti.h"
#include "track/create_terrain.h"
#include "track/floor_button.h"
#include "track/markers.h"
#include "track/object_pool_manager.h"
#include "track/power_up.h"
#include "track/timer_to_pool.h"
#include "ui/heart_flight.h"
#include "ui/hud_intro.h"
#include "ui/screen_fade.h"
#include "ui/ui_manager.h"

namespace sbs {

// Fills the one global registry with one entry per component class, then hands over to the scene
// contracts. main calls this straight after registerEngineTypes and before it looks at the
// command, so checking a file, solving, playing headless and opening the window all start from the
// same set of types. A new game component needs its header included above and a line of its own
// here; defining the class does not register it.
void registerGameTypes() {
  TypeRegistry::global().add(PlayerControl::staticType());
  TypeRegistry::global().add(ClimbStairs::staticType());
  TypeRegistry::global().add(UIManager::staticType());
  TypeRegistry::global().add(CreateTerrain::staticType());
  TypeRegistry::global().add(StairBlockMarker::staticType());
  TypeRegistry::global().add(HeartShapeMarker::staticType());
  TypeRegistry::global().add(FloorButton::staticType());
  // Registering FloorButton does not cover the numbered buttons: each is a class with its own
  // staticType(), so each needs its own entry before a scene file can name it.
  TypeRegistry::global().add(FloorButton1::staticType());
  TypeRegistry::global().add(FloorButton2::staticType());
  TypeRegistry::global().add(FloorButton3::staticType());
  TypeRegistry::global().add(FloorButton4::staticType());
  TypeRegistry::global().add(FloorButton5::staticType());
  TypeRegistry::global().add(ObjectPoolManager::staticType());
  TypeRegistry::global().add(TimerToPool::staticType());
  TypeRegistry::global().add(PowerUp::staticType());
  TypeRegistry::global().add(ManContacts::staticType());
  TypeRegistry::global().add(WomanContacts::staticType());
  TypeRegistry::global().add(BackdropSpin::staticType());
  TypeRegistry::global().add(RotateZ::staticType());
  TypeRegistry::global().add(SecondCamera::staticType());
  TypeRegistry::global().add(TransparentControl::staticType());
  TypeRegistry::global().add(ShowStairs::staticType());
  // The cosmetic effects: none of them changes what the rules decide.
  TypeRegistry::global().add(HeartFlight::staticType());
  TypeRegistry::global().add(HudIntro::staticType());
  TypeRegistry::global().add(ScreenFade::staticType());
  TypeRegistry::global().add(StageFlourish::staticType());
  TypeRegistry::global().add(PitDust::staticType());
  TypeRegistry::global().add(PoolSplash::staticType());
  TypeRegistry::global().add(CameraShake::staticType());
  TypeRegistry::global().add(WeddingConfetti::staticType());
  // Kept after the add calls, so that every game type above is already in the registry by the time
  // the contracts are set up. Add new types before this call.
  registerSceneContracts();
}

}  // namespace sbs
