#pragma once

// Where the menu and the accelerators send their commands.
class CCommandTarget {
public:
    virtual ~CCommandTarget() = default;
    virtual bool HasHandler(int command) const = 0;
    virtual void OnCommand(int command) = 0;
};
