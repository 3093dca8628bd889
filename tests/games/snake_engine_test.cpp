/*
 * Tests the snake engine's state functions. changeDirection, tick and spawnFood each take a
 * SnakeState and return a new one, so every test builds a state, calls one function and compares
 * fields or whole states. A turn is buffered in nextDirection and applied by the next tick. The
 * tick moves the snake, grows it, ends the game on a wall, on the snake itself or on a full grid,
 * and places new food using an optional seeded QRandomGenerator.
 */
#include "games/snake_engine.h"

#include <gtest/gtest.h>

namespace {

using Dir = SnakeDirection;

// Builds a running state whose pending turn equals its heading, so tick goes straight unless a
// test changes nextDirection; the default food at {9, 9} stays clear of every body used here.
SnakeState snake(QList<GridPos> body, Dir direction, GridPos food = {9, 9}) {
    SnakeState state;
    state.body = body;
    state.direction = direction;
    state.nextDirection = direction;
    state.food = food;
    state.isStarted = true;
    return state;
}

TEST(SnakeEngine, ChangeDirectionRefusesOnlyTheReverseOfTheLastStep) {
    struct Case {
        Dir heading;
        Dir wanted;
        bool accepted;
    };
    const Case cases[] = {
        {Dir::right, Dir::left, false}, {Dir::left, Dir::right, false}, {Dir::up, Dir::down, false},
        {Dir::down, Dir::up, false},    {Dir::right, Dir::right, true}, {Dir::right, Dir::up, true},
        {Dir::right, Dir::down, true},  {Dir::up, Dir::left, true},
    };
    for (const auto& c : cases) {
        SnakeState waiting = snake({{5, 5}, {4, 5}}, c.heading);
        // Cleared so that the accepted cases can show that a turn also starts the game.
        waiting.isStarted = false;
        const SnakeState next = SnakeEngine::changeDirection(waiting, c.wanted);
        if (c.accepted) {
            EXPECT_EQ(next.nextDirection, c.wanted);
            EXPECT_TRUE(next.isStarted);
        } else {
            EXPECT_EQ(next, waiting) << "a refused turn changes nothing, not even the start";
        }
    }
}

TEST(SnakeEngine, TwoTurnsBetweenStepsAreCheckedAgainstTheStepTaken) {
    SnakeState state = snake({{5, 5}, {4, 5}, {3, 5}}, Dir::right);
    state = SnakeEngine::changeDirection(state, Dir::up);
    // Up was accepted into nextDirection, but left is checked against direction, which is still
    // right from the last tick, and refused; the tick then moves the head from {5, 5} to {5, 4},
    // so up lowers y.
    state = SnakeEngine::changeDirection(state, Dir::left);
    EXPECT_EQ(state.nextDirection, Dir::up) << "left reverses the step taken, right";
    EXPECT_EQ(SnakeEngine::tick(state).body.first(), (GridPos{5, 4}));
}

TEST(SnakeEngine, TickMovesTheHeadOneCell) {
    struct Case {
        Dir direction;
        GridPos head;
    };
    const Case cases[] = {
        {Dir::up, {5, 4}},
        {Dir::down, {5, 6}},
        {Dir::left, {4, 5}},
        {Dir::right, {6, 5}},
    };
    for (const auto& c : cases) {
        // A one-cell body has no neck, so every pending direction is legal here.
        SnakeState state = snake({{5, 5}}, Dir::right);
        state.nextDirection = c.direction;
        const SnakeState next = SnakeEngine::tick(state);
        EXPECT_EQ(next.body, (QList<GridPos>{c.head}));
        EXPECT_EQ(next.direction, c.direction);
        EXPECT_FALSE(next.isGameOver);
    }
    const SnakeState longer = SnakeEngine::tick(snake({{5, 5}, {4, 5}, {3, 5}}, Dir::right));
    EXPECT_EQ(longer.body, (QList<GridPos>{{6, 5}, {5, 5}, {4, 5}})) << "the tail follows";
}

TEST(SnakeEngine, WallsEndTheGameWithTheBodyUnchanged) {
    struct Case {
        GridPos head;
        Dir direction;
    };
    // Each head sits on the edge it faces, which puts the default grid at 10 by 10 with x growing
    // to the right and y growing downward.
    const Case cases[] = {
        {{9, 4}, Dir::right},
        {{0, 4}, Dir::left},
        {{4, 0}, Dir::up},
        {{4, 9}, Dir::down},
    };
    for (const auto& c : cases) {
        const SnakeState state = snake({c.head}, c.direction);
        const SnakeState next = SnakeEngine::tick(state);
        EXPECT_TRUE(next.isGameOver);
        EXPECT_EQ(next.body, state.body);
        EXPECT_EQ(next.score, state.score);
        EXPECT_EQ(SnakeEngine::tick(next), next) << "a finished snake stays as it is";
    }
}

TEST(SnakeEngine, RunningIntoItselfEndsTheGame) {
    // Length 4 in a square: the head moves onto the cell the tail is leaving.
    const SnakeState square = snake({{5, 5}, {5, 6}, {4, 6}, {4, 5}}, Dir::left);
    const SnakeState next = SnakeEngine::tick(square);
    EXPECT_TRUE(next.isGameOver);
    EXPECT_EQ(next.body, square.body);

    // Heading up from {5, 5} lands on {5, 4}, the fourth body cell rather than the tail.
    const SnakeState loop = snake({{5, 5}, {6, 5}, {6, 4}, {5, 4}, {4, 4}}, Dir::up);
    EXPECT_TRUE(SnakeEngine::tick(loop).isGameOver);
}

TEST(SnakeEngine, EatingGrowsTheSnakeAndMovesTheFoodOffIt) {
    QRandomGenerator random(3);
    SnakeState state = snake({{5, 5}, {4, 5}}, Dir::right, {6, 5});
    state = SnakeEngine::tick(state, random);
    EXPECT_EQ(state.score, 1);
    EXPECT_EQ(state.body, (QList<GridPos>{{6, 5}, {5, 5}, {4, 5}}));
    EXPECT_FALSE(state.body.contains(state.food));
    EXPECT_GE(state.food.x, 0);
    EXPECT_LT(state.food.x, 10);
    EXPECT_GE(state.food.y, 0);
    EXPECT_LT(state.food.y, 10);
}

TEST(SnakeEngine, FoodNeverLandsOnTheSnake) {
    QRandomGenerator random(11);
    SnakeState state;
    state.gridSize = 3;
    state.body = {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {1, 1}, {0, 1}, {0, 2}, {1, 2}};
    // With 8 of the 9 cells covered only {2, 2} is free, and all 50 draws from a fixed seed must
    // pick it.
    for (int draw = 0; draw < 50; ++draw)
        EXPECT_EQ(SnakeEngine::spawnFood(state, random), (GridPos{2, 2}));
}

TEST(SnakeEngine, FillingTheWholeGridEndsTheGame) {
    // On a 2 by 2 grid the head at {0, 1} moves right onto the food at {1, 1}; the body grows to
    // four cells and covers the grid, so the game ends on that same tick with the point still
    // counted.
    SnakeState state = snake({{0, 1}, {0, 0}, {1, 0}}, Dir::right, {1, 1});
    state.gridSize = 2;
    const SnakeState next = SnakeEngine::tick(state);
    EXPECT_EQ(next.score, 1);
    EXPECT_EQ(next.body.size(), 4);
    EXPECT_TRUE(next.isGameOver);
}

}  // namespace
