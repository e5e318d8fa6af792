#pragma once
// Shared pointer to one object or an array of objects. Every access is checked: no data
// throws CNullPointerException, an element not below the count CIndexOutOfBoundsException.
// The control block (CDestroyer) holds the sharer count, the ownership flag, the element size
// and the element count. The sharer count is atomic; a pointer object itself is not safe for
// unguarded use from two threads.
#include <atomic>
#include <cstdint>

#include "engine/core/Exception.h"

class CDestroyer {
public:
    CDestroyer() = default;
    CDestroyer(const CDestroyer&) = delete;
    CDestroyer& operator=(const CDestroyer&) = delete;

    // Destroys the data.
    virtual void Destroy() = 0;
    virtual ~CDestroyer() = default;

    // Drops one sharer. At 0 the data is destroyed when owned and true comes back: the caller
    // then deletes the block.
    bool Release() {
        if (m_refCount.fetch_sub(1, std::memory_order_acq_rel) != 1) {
            return false;
        }
        if (m_owns) {
            Destroy();
        }
        return true;
    }
    void AddRef() { m_refCount.fetch_add(1, std::memory_order_relaxed); }

    void SetRefCount(int32_t count) { m_refCount.store(count, std::memory_order_relaxed); }
    void SetOwner(bool owns) { m_owns = owns; }
    void SetElementSize(uint32_t size) { m_elementSize = size; }
    void SetCount(uint32_t count) { m_count = count; }

    int32_t GetRefCount() const { return m_refCount.load(std::memory_order_relaxed); }
    bool IsOwner() const { return m_owns; }
    uint32_t GetElementSize() const { return m_elementSize; }
    uint32_t GetCount() const { return m_count; }

private:
    std::atomic<int32_t> m_refCount{0};
    bool m_owns = false;
    uint32_t m_elementSize = 0;
    uint32_t m_count = 0;
};

// Deletes one object (through its virtual destructor when T is polymorphic).
template <class T>
class CScalarDestroyer : public CDestroyer {
public:
    explicit CScalarDestroyer(T* data) : m_data(data) {}
    void Destroy() override {
        delete m_data;
        m_data = nullptr;
    }

private:
    T* m_data;
};

// Deletes an array with array delete.
template <class T>
class CArrayDestroyer : public CDestroyer {
public:
    explicit CArrayDestroyer(T* data) : m_data(data) {}
    void Destroy() override {
        delete[] m_data;
        m_data = nullptr;
    }

private:
    T* m_data;
};

template <class T>
class CCountedPtr {
public:
    CCountedPtr() = default;
    CCountedPtr(const CCountedPtr& other)
        : m_data(other.m_data), m_index(other.m_index), m_block(other.m_block) {
        if (m_block) {
            m_block->AddRef();
        }
    }
    // The new data is shared before the old is let go: other may live inside the old data.
    CCountedPtr& operator=(const CCountedPtr& other) {
        if (this != &other) {
            T* data = other.m_data;
            const uint32_t index = other.m_index;
            CDestroyer* block = other.m_block;
            if (block) {
                block->AddRef();
            }
            Clear();
            m_data = data;
            m_index = index;
            m_block = block;
        }
        return *this;
    }
    virtual ~CCountedPtr() { CCountedPtr::Clear(); }

    // Drops this sharer; the last one destroys owned data and deletes the block. A pointer
    // without a block is left as it is.
    virtual void Clear() {
        if (!m_block) {
            return;
        }
        if (m_block->Release()) {
            delete m_block;
        }
        m_block = nullptr;
        m_data = nullptr;
    }

    // Takes charge of new data (a block still held is cleared first). With count 0 the
    // pointer keeps the address but gets no block (a given destroyer is deleted unused), so
    // every access fails. A block's destroyer may be given only together with ownership; the
    // pointer then owns the destroyer too.
    void Reset(T* data, bool owns, uint32_t count = 1, bool isArray = false,
               CDestroyer* destroyer = nullptr) {
        if (count != 0 && !owns && destroyer) {
            throw CSyntaxException("所有権が無いのに解体オブジェクトが指定されている");
        }
        Clear();
        m_data = data;
        m_index = 0;
        if (count == 0) {
            delete destroyer;  // no block to keep it in; the data is not managed
            return;
        }
        if (!destroyer) {
            destroyer = isArray ? static_cast<CDestroyer*>(new CArrayDestroyer<T>(data))
                                : static_cast<CDestroyer*>(new CScalarDestroyer<T>(data));
        }
        m_block = destroyer;
        m_block->SetRefCount(1);
        m_block->SetOwner(owns);
        m_block->SetElementSize(static_cast<uint32_t>(sizeof(T)));
        m_block->SetCount(count);
    }

    // Checked address of element index + i.
    T* GetAt(uint32_t i) const {
        if (!m_data) {
            throw CNullPointerException();
        }
        const uint64_t element = uint64_t{m_index} + i;
        if (element >= GetCount()) {
            throw CIndexOutOfBoundsException();
        }
        return m_data + element;
    }
    T* Get() const { return GetAt(0); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }

    uint32_t GetCount() const { return m_block ? m_block->GetCount() : 0; }
    uint32_t GetElementSize() const { return m_block ? m_block->GetElementSize() : 0; }
    bool IsNull() const { return m_data == nullptr; }

private:
    T* m_data = nullptr;
    uint32_t m_index = 0;
    CDestroyer* m_block = nullptr;
};
