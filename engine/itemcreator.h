#pragma once

class DrawEngineScene;
class ItemInterface;

// Makes an empty item of a kind number (ItemInterface::ItemKind), as the history and the
// clipboard restore them.
class ItemCreator
{
public:
    // Null for a number that names no kind. `id` -1 asks for a fresh id.
    static ItemInterface* create(int kind, DrawEngineScene* scene, int id);
};
