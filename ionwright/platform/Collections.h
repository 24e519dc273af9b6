/*
 * Provides an array over std::vector, a hand-linked list and a map over std::map, with int indexes
 * and opaque POSITION values in place of iterators. Bad indexes and null list positions are
 * reported by throwing std::out_of_range. A list POSITION is a node address and lives as long as
 * that node, while a map POSITION is a number into a key snapshot kept inside the map. Walks start
 * with a Get...Position call and pass the POSITION by reference to a Get... step, which moves it
 * on and sets it to null after the last element. The pointer collections store bare pointers and
 * do not delete what these point to.
 */
#pragma once
// The framework's collections, by their usual names and members.
#include <ionwright/platform/CString.h>
#include <ionwright/platform/Object.h>

#include <algorithm>
#include <list>
#include <map>
#include <stdexcept>
#include <vector>

// Position in a CList or a map walk.
typedef void* POSITION;

// v_ holds the elements and its size is the array's size. Operations that grow the array may
// reallocate, which invalidates references, iterators and GetData pointers taken earlier.
template <class TYPE, class ARG_TYPE = const TYPE&> class CArray : public CObject {
public:
    CArray() = default;
    CArray(const CArray&) = default;
    CArray& operator=(const CArray&) = default;

    int GetSize() const { return int(v_.size()); }
    int GetCount() const { return int(v_.size()); }
    // Gives -1 for an empty array, so a loop running while i <= GetUpperBound() does no pass.
    int GetUpperBound() const { return int(v_.size()) - 1; }
    bool IsEmpty() const { return v_.empty(); }
    // New elements are value-initialized (zero for numbers and pointers), surplus ones are dropped
    // from the end, and a negative n empties the array.
    void SetSize(int n, int growBy = -1) {
        if (growBy > 0) grow_ = growBy;
        v_.resize(size_t(n < 0 ? 0 : n));
    }
    void RemoveAll() { v_.clear(); }
    void FreeExtra() { v_.shrink_to_fit(); }

    TYPE GetAt(int i) const { return v_.at(size_t(i)); }
    TYPE& ElementAt(int i) { return v_.at(size_t(i)); }
    void SetAt(int i, ARG_TYPE x) { v_.at(size_t(i)) = x; }
    // Writing past the end first fills the gap with value-initialized elements: index 5 in an
    // array of 3 makes the size 6, with elements 3 and 4 at their defaults.
    void SetAtGrow(int i, ARG_TYPE x) {
        if (i < 0) throw std::out_of_range("CArray::SetAtGrow");
        if (size_t(i) >= v_.size()) v_.resize(size_t(i) + 1);
        v_[size_t(i)] = x;
    }
    int Add(ARG_TYPE x) {
        v_.push_back(x);
        return int(v_.size()) - 1;
    }
    // Returns the index where the first appended element landed, which is the old size: appending
    // 2 elements to 3 returns 3.
    int Append(const CArray& other) {
        int first = GetSize();
        v_.insert(v_.end(), other.v_.begin(), other.v_.end());
        return first;
    }
    void Copy(const CArray& other) { v_ = other.v_; }
    // An i beyond the end pads the array up to i before inserting, so inserting one element at 4
    // into an array of 2 gives size 5. A count of 0 or less inserts nothing, but that padding
    // still happens.
    void InsertAt(int i, ARG_TYPE x, int count = 1) {
        if (i < 0) throw std::out_of_range("CArray::InsertAt");
        if (size_t(i) > v_.size()) v_.resize(size_t(i));
        v_.insert(v_.begin() + i, size_t(count < 0 ? 0 : count), x);
    }
    void RemoveAt(int i, int count = 1) {
        // The sum is formed in size_t so that a large i plus count cannot overflow int. The end
        // itself is a valid i when count is 0.
        if (i < 0 || count < 0 || size_t(i) + size_t(count) > v_.size())
            throw std::out_of_range("CArray::RemoveAt");
        v_.erase(v_.begin() + i, v_.begin() + i + count);
    }
    TYPE& operator[](int i) { return v_.at(size_t(i)); }
    const TYPE& operator[](int i) const { return v_.at(size_t(i)); }
    TYPE* GetData() { return v_.data(); }
    const TYPE* GetData() const { return v_.data(); }

    // Our own: capacity hint and standard iteration.
    void Reserve(int n) { v_.reserve(size_t(n < 0 ? 0 : n)); }
    auto begin() { return v_.begin(); }
    auto end() { return v_.end(); }
    auto begin() const { return v_.begin(); }
    auto end() const { return v_.end(); }
    std::vector<TYPE>& vec() { return v_; }
    const std::vector<TYPE>& vec() const { return v_; }

private:
    std::vector<TYPE> v_;
    int grow_ = 0;
};

class CStringArray : public CArray<CString, const CString&> {};
class CUIntArray : public CArray<UINT, UINT> {};
class CDWordArray : public CArray<DWORD, DWORD> {};
class CWordArray : public CArray<WORD, WORD> {};
class CByteArray : public CArray<BYTE, BYTE> {};
class CObArray : public CArray<CObject*, CObject*> {};
class CPtrArray : public CArray<void*, void*> {};

// A doubly linked list; POSITION is the address of a node.
template <class TYPE, class ARG_TYPE = const TYPE&> class CList : public CObject {
    struct Node {
        Node* prev;
        Node* next;
        TYPE data;
    };

public:
    // The list owns its nodes through raw pointers; copying the members would make two lists
    // delete the same nodes, hence the deleted copy operations.
    CList() = default;
    CList(const CList&) = delete;
    CList& operator=(const CList&) = delete;
    ~CList() override { RemoveAll(); }

    int GetCount() const { return count_; }
    int GetSize() const { return count_; }
    bool IsEmpty() const { return count_ == 0; }
    POSITION AddTail(ARG_TYPE x) { return link(tail_, nullptr, x); }
    POSITION AddHead(ARG_TYPE x) { return link(nullptr, head_, x); }
    // A null position means no neighbour is given, and the element goes to the tail; InsertBefore
    // puts it at the head in that case.
    POSITION InsertAfter(POSITION p, ARG_TYPE x) {
        Node* n = static_cast<Node*>(p);
        return n ? link(n, n->next, x) : AddTail(x);
    }
    POSITION InsertBefore(POSITION p, ARG_TYPE x) {
        Node* n = static_cast<Node*>(p);
        return n ? link(n->prev, n, x) : AddHead(x);
    }
    POSITION GetHeadPosition() const { return head_; }
    POSITION GetTailPosition() const { return tail_; }
    TYPE& GetHead() { return need(head_)->data; }
    TYPE& GetTail() { return need(tail_)->data; }
    const TYPE& GetHead() const { return need(head_)->data; }
    const TYPE& GetTail() const { return need(tail_)->data; }
    // Returns the element at p and moves p to the next one, or to null after the last. To remove
    // elements during a walk, keep the old p, call GetNext, then pass the kept value to RemoveAt,
    // because RemoveAt frees the node that still holds the link onward.
    TYPE& GetNext(POSITION& p) {
        Node* n = need(static_cast<Node*>(p));
        p = n->next;
        return n->data;
    }
    const TYPE& GetNext(POSITION& p) const {
        Node* n = need(static_cast<Node*>(p));
        p = n->next;
        return n->data;
    }
    TYPE& GetPrev(POSITION& p) {
        Node* n = need(static_cast<Node*>(p));
        p = n->prev;
        return n->data;
    }
    TYPE& GetAt(POSITION p) { return need(static_cast<Node*>(p))->data; }
    const TYPE& GetAt(POSITION p) const { return need(static_cast<Node*>(p))->data; }
    void SetAt(POSITION p, ARG_TYPE x) { need(static_cast<Node*>(p))->data = x; }
    // The search starts after the given node, not at it, so passing the previous hit finds the
    // next equal element. Elements are compared with ==.
    POSITION Find(ARG_TYPE x, POSITION after = nullptr) const {
        Node* n = after ? static_cast<Node*>(after)->next : head_;
        for (; n; n = n->next)
            if (n->data == x) return n;
        return nullptr;
    }
    POSITION FindIndex(int i) const {
        if (i < 0) return nullptr;
        // The walk ends either at the wanted node or at null when the list is shorter than i + 1
        // elements.
        Node* n = head_;
        while (n && i-- > 0) n = n->next;
        return i < 0 || !n ? n : nullptr;
    }
    void RemoveAt(POSITION p) {
        // The neighbours, or head_ and tail_ at the ends, are joined around the node before it is
        // deleted. Other positions stay valid.
        Node* n = need(static_cast<Node*>(p));
        (n->prev ? n->prev->next : head_) = n->next;
        (n->next ? n->next->prev : tail_) = n->prev;
        delete n;
        --count_;
    }
    TYPE RemoveHead() {
        // The value is copied out before its node is freed, and GetHead throws on an empty list
        // before anything changes.
        TYPE x = GetHead();
        RemoveAt(head_);
        return x;
    }
    TYPE RemoveTail() {
        TYPE x = GetTail();
        RemoveAt(tail_);
        return x;
    }
    void RemoveAll() {
        while (head_) RemoveAt(head_);
    }

private:
    // Every insertion goes through here. A null prev means the new node becomes the head and a
    // null next means it becomes the tail, so an empty list sets both. Callers must pass nodes
    // that are adjacent, or the chain breaks.
    POSITION link(Node* prev, Node* next, ARG_TYPE x) {
        Node* n = new Node{prev, next, x};
        (prev ? prev->next : head_) = n;
        (next ? next->prev : tail_) = n;
        ++count_;
        return n;
    }
    // Detects null only; a non-null position must come from this list and its node must still
    // exist.
    static Node* need(Node* n) {
        if (!n) throw std::out_of_range("CList: no element at this position");
        return n;
    }
    Node* head_ = nullptr;
    Node* tail_ = nullptr;
    int count_ = 0;
};

class CStringList : public CList<CString, const CString&> {};
class CPtrList : public CList<void*, void*> {};
class CObList : public CList<CObject*, CObject*> {};

// An ordered map; POSITION walks it in key order.
template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE> class CMap : public CObject {
    using Map = std::map<KEY, VALUE>;

public:
    int GetCount() const { return int(m_.size()); }
    int GetSize() const { return int(m_.size()); }
    bool IsEmpty() const { return m_.empty(); }
    // Leaves v untouched when the key is absent, so a caller can preset a default.
    BOOL Lookup(ARG_KEY k, VALUE& v) const {
        auto it = m_.find(k);
        if (it == m_.end()) return FALSE;
        v = it->second;
        return TRUE;
    }
    void SetAt(ARG_KEY k, ARG_VALUE v) { m_[k] = v; }
    // Reading an absent key inserts it with a default value; use Lookup to test without inserting.
    VALUE& operator[](ARG_KEY k) { return m_[k]; }
    BOOL RemoveKey(ARG_KEY k) { return m_.erase(k) ? TRUE : FALSE; }
    void RemoveAll() {
        m_.clear();
        walk_.clear();
    }
    // Walks take a snapshot of the keys, so a POSITION stays valid while entries change.
    POSITION GetStartPosition() const {
        // The map keeps a single snapshot, so starting another walk replaces the one in progress.
        // Positions are the key index plus 1, which keeps null free to mean the end: three keys
        // give 1, 2, 3, then null.
        walk_.clear();
        for (auto& kv : m_) walk_.push_back(kv.first);
        return walk_.empty() ? nullptr : reinterpret_cast<POSITION>(uintptr_t(1));
    }
    void GetNextAssoc(POSITION& p, KEY& k, VALUE& v) const {
        // A null p wraps round to the largest size_t and is rejected by the range check, as is a
        // position left over after RemoveAll cleared the snapshot.
        size_t i = size_t(reinterpret_cast<uintptr_t>(p)) - 1;
        if (i >= walk_.size()) throw std::out_of_range("CMap: bad position");
        k = walk_[i];
        auto it = m_.find(k);
        // A key removed since the walk began is still visited, with a default value; keys added
        // since then are not.
        v = it == m_.end() ? VALUE() : it->second;
        p = i + 1 < walk_.size() ? reinterpret_cast<POSITION>(uintptr_t(i + 2)) : nullptr;
    }
    const Map& map() const { return m_; }
    Map& map() { return m_; }

private:
    Map m_;
    // Mutable because starting a walk on a const map still rewrites it, so const walks from
    // several threads need a lock outside.
    mutable std::vector<KEY> walk_;
};

class CMapStringToString : public CMap<CString, const CString&, CString, const CString&> {};
class CMapStringToPtr : public CMap<CString, const CString&, void*, void*> {};
class CMapStringToOb : public CMap<CString, const CString&, CObject*, CObject*> {};
class CMapWordToPtr : public CMap<WORD, WORD, void*, void*> {};
