#pragma once

#include <QList>

enum class SnakeDirection { up, down, left, right };

// x grows to the right, y downwards, so up decreases y.
struct GridPos {
    int x = 0;
    int y = 0;

    bool operator==(const GridPos&) const = default;
};

struct SnakeState {
    QList<GridPos> body{GridPos{5, 5}};  // head first
    GridPos food{7, 3};
    SnakeDirection direction = SnakeDirection::right;  // of the last step taken
    SnakeDirection nextDirection = SnakeDirection::right;
    int score = 0;
    bool isGameOver = false;
    bool isStarted = false;
    int gridSize = 10;

    bool operator==(const SnakeState&) const = default;
};
