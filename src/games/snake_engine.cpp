/*
 * Advances the snake game one step at a time with functions over SnakeState. Turn input only
 * records nextDirection. Each tick applies it, moves the head, ends the game on a wall or body
 * hit, and grows the snake and places new food when the head reaches the food.
 */
#include "games/snake_engine.h"

namespace SnakeEngine {
namespace {

SnakeDirection opposite(SnakeDirection direction) {
    switch (direction) {
        case SnakeDirection::up:
            return SnakeDirection::down;
        case SnakeDirection::down:
            return SnakeDirection::up;
        case SnakeDirection::left:
            return SnakeDirection::right;
        case SnakeDirection::right:
            return SnakeDirection::left;
    }
    return direction;
}

GridPos moved(GridPos position, SnakeDirection direction) {
    switch (direction) {
        case SnakeDirection::up:
            return {position.x, position.y - 1};
        case SnakeDirection::down:
            return {position.x, position.y + 1};
        case SnakeDirection::left:
            return {position.x - 1, position.y};
        case SnakeDirection::right:
            return {position.x + 1, position.y};
    }
    return position;
}

bool isInside(GridPos position, int gridSize) {
    return position.x >= 0 && position.x < gridSize && position.y >= 0 && position.y < gridSize;
}

}  // namespace

SnakeState changeDirection(const SnakeState& state, SnakeDirection direction) {
    // Compared with the last step taken, not the pending turn, so pressing up then left between
    // two ticks while moving right keeps up and refuses left.
    if (direction == opposite(state.direction))
        return state;
    SnakeState next = state;
    next.nextDirection = direction;
    // Any accepted direction starts the game, including the current one.
    next.isStarted = true;
    return next;
}

SnakeState tick(const SnakeState& state, QRandomGenerator& random) {
    // Also guards body.first() below, which needs a non-empty body.
    if (state.isGameOver || state.body.isEmpty())
        return state;
    SnakeState next = state;
    next.direction = next.nextDirection;
    const GridPos head = moved(next.body.first(), next.direction);
    // The tail cell counts too, although it would move away in this step.
    if (!isInside(head, next.gridSize) || next.body.contains(head)) {
        next.isGameOver = true;
        return next;
    }
    next.body.prepend(head);
    // Without food the tail is dropped, so the length stays the same; eating keeps the tail and
    // the snake grows by one.
    if (head != next.food) {
        next.body.removeLast();
        return next;
    }
    next.score += 1;
    const auto food = spawnFood(next, random);
    if (!food) {
        // A snake that fills the grid has nowhere left to go.
        next.isGameOver = true;
        return next;
    }
    next.food = *food;
    return next;
}

std::optional<GridPos> spawnFood(const SnakeState& state, QRandomGenerator& random) {
    // The size check ensures a free cell exists, so the retry loop below always ends; on the
    // default 10 by 10 grid that is any body shorter than 100 cells.
    if (state.gridSize < 1 || state.body.size() >= qsizetype(state.gridSize) * state.gridSize)
        return std::nullopt;
    for (;;) {
        const int x = random.bounded(state.gridSize);
        const int y = random.bounded(state.gridSize);
        const GridPos candidate{x, y};
        if (!state.body.contains(candidate))
            return candidate;
    }
}

}  // namespace SnakeEngine
