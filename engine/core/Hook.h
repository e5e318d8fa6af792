#pragma once
// Start and exit hooks of the thread system: a function, or a function with an object.

class CHook {
public:
    virtual void Run() = 0;
    virtual ~CHook() = default;
};

class CFunctionHook : public CHook {
public:
    using Function = void (*)();
    explicit CFunctionHook(Function function) : m_function(function) {}
    void Run() override { m_function(); }

private:
    Function m_function;
};

class CObjectHook : public CHook {
public:
    using Function = void (*)(void* object);
    CObjectHook(Function function, void* object) : m_function(function), m_object(object) {}
    void Run() override { m_function(m_object); }

private:
    Function m_function;
    void* m_object;
};
