#pragma once

#include "games/snake_state.h"

#include <QRandomGenerator>

#include <optional>

namespace SnakeEngine {

// Turning back onto the last step taken is refused; any other choice is kept
// for the next step and starts a waiting game.
SnakeState changeDirection(const SnakeState& state, SnakeDirection direction);

SnakeState tick(const SnakeState& state, QRandomGenerator& random = *QRandomGenerator::system());

// A random free cell; absent when the body covers the whole grid.
std::optional<GridPos> spawnFood(const SnakeState& state, QRandomGenerator& random = *QRandomGenerator::system());

}  // namespace SnakeEngine
