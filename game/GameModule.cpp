// The game's behaviours are registered with the content loader from here.
namespace game {
void RegisterBehaviours() {}
} // namespace game
