#pragma once

class EngineClient;
class EngineServer;
class GuiClient;
class GuiServer;

// The four ends of the engine/GUI message bus, as the application object creates them (it owns
// them and their transports). Widgets emit commands on engineClient and listen on guiServer;
// the engine listens on engineServer and emits on guiClient.
struct MessageBus
{
    EngineClient* engineClient = nullptr;
    EngineServer* engineServer = nullptr;
    GuiClient* guiClient = nullptr;
    GuiServer* guiServer = nullptr;
};
