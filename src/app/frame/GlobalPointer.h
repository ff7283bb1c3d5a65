#pragma once
// Ties a long-lived object to its global pointer: the pointer is set while the
// object is being constructed (so code run from its constructor already finds
// it) and cleared when the object goes, or when its constructor fails. Make it
// the first member of the class.
template <class T>
class TGlobalPointer
{
public:
    TGlobalPointer(T*& pointer, T* self) : m_pointer(pointer), m_self(self) { m_pointer = self; }
    ~TGlobalPointer()
    {
        if (m_pointer == m_self) m_pointer = nullptr;
    }
    TGlobalPointer(const TGlobalPointer&) = delete;
    TGlobalPointer& operator=(const TGlobalPointer&) = delete;

private:
    T*& m_pointer;
    T* m_self;
};
