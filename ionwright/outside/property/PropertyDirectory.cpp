/*
 * Keeps one loaded instrument definition and its live values, which sit in a shared memory block
 * that other processes can open too. Loading validates the definition, opens the block, then
 * builds the handles and gauge records; a lookup may trigger a load named by the environment. A
 * value access checks the handle's generation, obtains the block and finds the slot by number.
 * Value changes step a shared counter that waiters sleep on, and handle writes are also queued in
 * a ring that a reader drains with its own cursor. One mutex guards the local tables, while the
 * block relies on atomics and their ordering.
 */
#include <ionwright/outside/Trace.h>
#include <ionwright/outside/property/detail/PropertyStore.h>

#include <bit>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <unistd.h>

using namespace ionwright;
using namespace ionwright::rio;

namespace {

constexpr uint32_t kMagic = 0x4F495249; // "IRIO"
constexpr uint32_t kVersion = 1;

// Wall clock time, so stamps from different processes compare, but it can jump when the clock is
// set. The order of writes comes from their sequence numbers.
int64_t nowUs() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Gauge slots hold the gauge's own units: a start pressure of 1000 mbar is stored as 3.0 on a log
// scale and as 1000.0 otherwise.
double gaugeStartValue(const GaugeDefinition& g) {
    return g.logScale ? std::log10(g.pressure) : g.pressure;
}

} // namespace

// State behind the directory. loaded and generation are atomic because valid() reads them without
// the mutex; the tables and the definition need it.
struct PropertyDirectory::Impl {
    mutable std::mutex mutex;
    InstrumentDefinition def;
    std::atomic<bool> loaded{false};
    // Set before the environment load is attempted, so a failed load is not repeated at every
    // lookup.
    bool autoLoadTried = false;
    // Stepped by every load and clear. A handle carries the number it was made under, and a
    // mismatch marks it as stale.
    std::atomic<uint64_t> generation{0};
    // In definition order, so a tag's index is also its slot number; takeWrites depends on that to
    // name a write.
    std::vector<std::unique_ptr<RIOPropertyTag>> tags;
    std::vector<std::unique_ptr<GaugeRecord>> gaugeRecords;
    // Handles given out stay valid memory for the life of the process; a reload only makes
    // them read as missing.
    std::vector<std::unique_ptr<RIOPropertyTag>> oldTags;
    std::vector<std::unique_ptr<GaugeRecord>> oldGauges;
    // Both maps point into tags. The tags are separate heap objects, so their addresses survive
    // growth of the vector.
    std::map<std::string, RIOPropertyTag*> bySymbol;
    std::map<int32_t, RIOPropertyTag*> byId;
    std::string storeName;
    shm::StoreLayout layout;
    // Callers take their own shared_ptr copy, so a block they are using stays mapped when this one
    // is reset.
    std::shared_ptr<shm::Mapping> map;
    bool owner = false; // loaded afresh: the instrument side, which keeps the block alive
    bool absentTraced = false;

    // Reads the handle's memory, so it needs null or a pointer this directory gave out, stale ones
    // included.
    bool valid(const RIOPropertyTag* t) const { return t && loaded && t->generation == generation; }
    uint32_t slotCount() const { return uint32_t(def.properties.size() + def.gauges.size()); }

    // Describes the block for the current def, which must therefore be set first. Both lambdas
    // capture copies because the layout is kept and used again when the block is reopened later.
    shm::StoreLayout makeLayout() const {
        shm::StoreLayout l;
        l.magic = kMagic;
        l.version = kVersion;
        uint32_t slots = slotCount();
        l.size = size_t(storeSize(slots));
        InstrumentDefinition d = def;
        uint64_t digest = def.digest();
        l.init = [d, digest, slots](shm::Mapping& m) {
            auto* h = m.at<Header>(0);
            h->digest = digest;
            h->slotCount = slots;
            h->ringCapacity = kRingCapacity;
            h->ionMode.store(d.ionMode);
            h->polarity.store(d.polarity);
            auto* s = m.at<Slot>(slotsOffset());
            for (size_t i = 0; i < d.properties.size(); ++i)
                s[i].bits.store(std::bit_cast<uint64_t>(d.properties[i].value));
            // Gauge values follow the properties: with 3 properties and 2 gauges, the gauges take
            // slots 3 and 4.
            for (size_t i = 0; i < d.gauges.size(); ++i)
                s[d.properties.size() + i].bits.store(
                    std::bit_cast<uint64_t>(gaugeStartValue(d.gauges[i])));
            for (uint32_t i = 0; i < slots; ++i)
                s[i].ionMode.store(kNoIonMode);
        };
        l.valid = [digest, slots](const shm::Mapping& m) {
            // Must come first: a block shorter than the header cannot be read for the other tests.
            if (m.size() < sizeof(Header))
                return false;
            auto* h = m.at<const Header>(0);
            // The size has to match exactly because the ring's start is later counted back from
            // the end of the mapping.
            return h->digest == digest && h->slotCount == slots &&
                   h->ringCapacity == kRingCapacity && m.size() == storeSize(slots);
        };
        return l;
    }

    // The shared block, reopened when the instrument side has replaced it.
    std::shared_ptr<shm::Mapping> mapping() {
        // The mutex is not recursive, so a caller must not hold it here; code already under the
        // lock uses mappingLocked.
        std::lock_guard<std::mutex> lock(mutex);
        return mappingLocked();
    }
    // A block cut short by another process is never touched: the instrument side (which loaded
    // the definition afresh) replaces it, a client treats it as absent until it is replaced.
    // Each of these is traced once.
    std::shared_ptr<shm::Mapping> mappingLocked() {
        if (!loaded)
            return nullptr;
        // A nonzero retired mark makes this process let go of the block and open the store again
        // by name.
        if (map && map->intact() &&
            map->at<Header>(0)->base.retired.load(std::memory_order_acquire) == 0)
            return map;
        map.reset();
        std::string error;
        auto m = shm::openStore(storeName, layout,
                                owner ? shm::OpenMode::Replace : shm::OpenMode::Create, error);
        if (m) {
            map = m;
            // A later failure is a new event and gets traced again.
            absentTraced = false;
        } else if (!absentTraced) {
            absentTraced = true;
            TraceLine("the property values of \"%s\" cannot be used: %s", def.name.c_str(),
                      error.c_str());
        }
        return m;
    }

    // Loads IONWRIGHT_INSTRUMENT the first time a lookup finds nothing loaded.
    void autoLoad(PropertyDirectory& self) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (loaded || autoLoadTried)
                return;
            autoLoadTried = true;
        }
        // The lock is released by now, as it must be: loadFile ends in load, which takes the same
        // mutex.
        const char* path = std::getenv("IONWRIGHT_INSTRUMENT");
        if (!path || !*path)
            return;
        std::string error;
        if (!self.loadFile(path, error))
            std::fprintf(stderr, "ionwright: %s\n", error.c_str());
    }
};

PropertyDirectory::PropertyDirectory() : impl_(std::make_unique<Impl>()) {}

PropertyDirectory& PropertyDirectory::instance() {
    static PropertyDirectory* d = new PropertyDirectory; // lives past every static destructor
    return *d;
}

// Replaces the loaded definition. The local tables change only after validation and opening the
// block have both succeeded, so a failed load leaves earlier handles valid.
bool PropertyDirectory::load(const InstrumentDefinition& def, std::string& error, bool fresh) {
    if (!validateInstrumentDefinition(def, error))
        return false;
    auto& I = *impl_;
    std::lock_guard<std::mutex> lock(I.mutex);
    // makeLayout works from I.def, so the new definition goes in before the open is known to
    // succeed; this copy restores the old one if it fails.
    InstrumentDefinition previous = I.def;
    I.def = def;
    shm::StoreLayout layout = I.makeLayout();
    std::string name = shm::objectName("rio", def.name);
    auto m = shm::openStore(name, layout,
                            fresh ? shm::OpenMode::FreshReplace : shm::OpenMode::Create, error);
    if (!m) {
        I.def = previous;
        // The cause is recognised by this word in the store's message, so the two texts must stay
        // in step.
        if (error.find("incompatible") != std::string::npos)
            error = "the instrument \"" + def.name +
                    "\" is already running with another definition (" + error + ")";
        return false;
    }
    // Moving the pointers leaves the tags at their addresses, where handles already given out
    // still point.
    for (auto& t : I.tags)
        I.oldTags.push_back(std::move(t));
    for (auto& g : I.gaugeRecords)
        I.oldGauges.push_back(std::move(g));
    I.tags.clear();
    I.gaugeRecords.clear();
    I.bySymbol.clear();
    I.byId.clear();
    // From here the old handles fail valid(); the new ones below are stamped with the stepped
    // number.
    ++I.generation;
    I.layout = layout;
    I.storeName = name;
    I.map = m;
    I.owner = fresh;
    I.absentTraced = false;
    I.loaded = true;
    // Slot numbers follow the definition's order, the same order in which init fills the slots.
    for (size_t i = 0; i < def.properties.size(); ++i) {
        auto t = std::make_unique<RIOPropertyTag>();
        t->def = def.properties[i];
        t->slot = uint32_t(i);
        t->generation = I.generation.load();
        I.bySymbol[t->def.symbol] = t.get();
        I.byId[t->def.instanceId] = t.get();
        I.tags.push_back(std::move(t));
    }
    // Gauges come after the properties because their readback, status and trip handles are looked
    // up in bySymbol.
    for (size_t i = 0; i < def.gauges.size(); ++i) {
        auto g = std::make_unique<GaugeRecord>();
        g->def = def.gauges[i];
        g->nInstance = g->def.instanceId;
        // Points into the record's own string, so def.displayName must not change while the record
        // is in use.
        g->pszName = g->def.displayName.c_str();
        g->hReadback = I.bySymbol[g->def.readback];
        g->hStatus = I.bySymbol[g->def.status];
        g->dMinimum = g->def.minimum;
        g->dMaximum = g->def.maximum;
        g->nLogScale = g->def.logScale ? 1 : 0;
        g->nTripLevels = g->def.tripLevels;
        // An empty symbol means the level has no setting property and gives a null handle, without
        // adding an empty key to the map.
        auto opt = [&](const std::string& s) -> RIOPropertyTag* {
            return s.empty() ? nullptr : I.bySymbol[s];
        };
        g->hGaugeTripLevel = opt(g->def.gaugeTripSetting);
        g->hProcessTripLevel = opt(g->def.processTripSetting);
        // With 5 properties, gauge 1 gets slot 6.
        g->valueSlot = uint32_t(def.properties.size() + i);
        g->generation = I.generation.load();
        g->index = int(i);
        I.gaugeRecords.push_back(std::move(g));
    }
    return true;
}

bool PropertyDirectory::loadFile(const std::string& path, std::string& error, bool fresh) {
    InstrumentDefinition def;
    if (!loadInstrumentDefinition(path, def, error))
        return false;
    return load(def, error, fresh);
}

// Forgets the handles and this process's mapping but leaves the shared block itself. The store
// name stays, so removeShared still works afterwards.
void PropertyDirectory::clear() {
    auto& I = *impl_;
    std::lock_guard<std::mutex> lock(I.mutex);
    for (auto& t : I.tags)
        I.oldTags.push_back(std::move(t));
    for (auto& g : I.gaugeRecords)
        I.oldGauges.push_back(std::move(g));
    I.tags.clear();
    I.gaugeRecords.clear();
    I.bySymbol.clear();
    I.byId.clear();
    I.map.reset();
    I.loaded = false;
    I.autoLoadTried = true; // an explicit clear is not undone by the environment
    ++I.generation;
}

bool PropertyDirectory::loaded() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->loaded;
}

// Returns a copy, so a reload cannot change it under the caller. After clear() it is still the
// last definition loaded.
InstrumentDefinition PropertyDirectory::definition() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->def;
}

// The handle returned goes stale at the next load or clear and must then be looked up again.
RIOPropertyTag* PropertyDirectory::find(const std::string& symbol) {
    impl_->autoLoad(*this);
    std::lock_guard<std::mutex> lock(impl_->mutex);
    auto it = impl_->bySymbol.find(symbol);
    return it == impl_->bySymbol.end() ? nullptr : it->second;
}

RIOPropertyTag* PropertyDirectory::findInstance(int32_t instanceId) {
    impl_->autoLoad(*this);
    std::lock_guard<std::mutex> lock(impl_->mutex);
    auto it = impl_->byId.find(instanceId);
    return it == impl_->byId.end() ? nullptr : it->second;
}

std::vector<RIOPropertyTag*> PropertyDirectory::properties() {
    impl_->autoLoad(*this);
    std::lock_guard<std::mutex> lock(impl_->mutex);
    std::vector<RIOPropertyTag*> out;
    for (auto& t : impl_->tags)
        out.push_back(t.get());
    return out;
}

// The result points into the tag, which is kept after a reload, so a pointer already obtained
// stays readable even when this begins to return null for the handle.
const PropertyDefinition* PropertyDirectory::definitionOf(const RIOPropertyTag* handle) const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->valid(handle) ? &handle->def : nullptr;
}

namespace {

// Bounds come from the mapping's size, which was checked against the definition when the
// block was opened, never from counts stored in the block.
uint64_t ringStart(const shm::Mapping& m) {
    // The ring takes up the last kRingCapacity entries of the block.
    return m.size() - uint64_t(kRingCapacity) * sizeof(WriteEntry);
}

// Null when the slot would run into the ring. Slot 2 needs room for three slots, hence the + 1,
// done in 64 bits so that the largest slot number cannot wrap.
Slot* slotOf(const shm::Mapping& m, uint32_t slot) {
    if (slotsOffset() + (uint64_t(slot) + 1) * sizeof(Slot) > ringStart(m))
        return nullptr;
    return m.at<Slot>(slotsOffset()) + slot;
}

// The step comes before the wake, so a woken waiter finds a new count. Its release order lets
// whoever reads that count with acquire see the values stored before it.
void bump(Header* h) {
    h->changeCounter.fetch_add(1, std::memory_order_release);
    shm::futexWakeAll(h->changeCounter);
}

} // namespace

// Stores a value with its ion mode tag and wakes waiters, without a ring entry, so takeWrites does
// not report it. False for a stale handle or when the block cannot be used.
bool PropertyDirectory::publish(RIOPropertyTag* handle, double value, int32_t ionMode) {
    if (!impl_->valid(handle))
        return false;
    auto m = impl_->mapping();
    if (!m)
        return false;
    Slot* s = slotOf(*m, handle->slot);
    if (!s)
        return false;
    s->ionMode.store(ionMode, std::memory_order_relaxed);
    s->bits.store(std::bit_cast<uint64_t>(value), std::memory_order_relaxed);
    // Stepped after the relaxed stores: a reader that sees the new number through an acquire load
    // also sees this value or a later one.
    s->seq.fetch_add(1, std::memory_order_release);
    bump(m->at<Header>(0));
    return true;
}

// Queues the write in the ring for takeWrites and, with storeValue, puts the applied value, not
// the requested one, in the slot.
bool PropertyDirectory::write(RIOPropertyTag* handle, WriteRecord::Kind kind, double requested,
                              double applied, int32_t ionMode, int32_t relation, bool storeValue) {
    if (!impl_->valid(handle))
        return false;
    auto m = impl_->mapping();
    if (!m)
        return false;
    auto* h = m->at<Header>(0);
    Slot* s = slotOf(*m, handle->slot);
    if (!s)
        return false;
    // Reserves a number that no other thread or process gets. The entry is that number modulo the
    // capacity, so write number kRingCapacity reuses entry 0.
    uint64_t n = h->ringHead.fetch_add(1, std::memory_order_acq_rel);
    auto* e = m->at<WriteEntry>(ringStart(*m)) + (n % kRingCapacity);
    // Zero marks the entry as being filled. The fence keeps the new fields from becoming visible
    // ahead of that mark, which lets a reader notice that its copy was disturbed.
    e->seq.store(0, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    e->slot = handle->slot;
    e->kind = kind;
    e->ionMode = ionMode;
    e->relation = relation;
    e->requested = requested;
    e->applied = applied;
    e->timeUs = nowUs();
    e->pid = int32_t(getpid());
    // The number plus one, so write 0 is stored as 1 and cannot be mistaken for an entry in
    // progress.
    e->seq.store(n + 1, std::memory_order_release);
    if (storeValue) {
        s->ionMode.store(kNoIonMode, std::memory_order_relaxed);
        s->bits.store(std::bit_cast<uint64_t>(applied), std::memory_order_relaxed);
    }
    // Stepped even when no value is stored, so a watcher of the slot still notices the write.
    s->seq.fetch_add(1, std::memory_order_release);
    bump(h);
    return true;
}

// Returns the writes from `next` onward and moves `next` past them; the caller keeps it between
// calls. `lost` counts this call only.
std::vector<WriteRecord> PropertyDirectory::takeWrites(uint64_t& next, uint64_t& lost) {
    std::vector<WriteRecord> out;
    lost = 0;
    auto m = impl_->mapping();
    if (!m)
        return out;
    auto* h = m->at<Header>(0);
    uint64_t head = h->ringHead.load(std::memory_order_acquire);
    if (next > head)
        next = head; // the block was replaced: start over
    // The ring holds just the latest kRingCapacity writes. With next at 0 and a head of
    // kRingCapacity + 5, five are lost and reading resumes at 5.
    if (head - next > kRingCapacity) {
        lost = head - next - kRingCapacity;
        next = head - kRingCapacity;
    }
    auto* ring = m->at<WriteEntry>(ringStart(*m));
    // Taken only now because mapping() locks the same mutex; it guards the tags used below.
    std::lock_guard<std::mutex> lock(impl_->mutex);
    for (; next < head; ++next) {
        WriteEntry* e = ring + (next % kRingCapacity);
        uint64_t s1 = e->seq.load(std::memory_order_acquire);
        // Stopping rather than skipping keeps the records in order: `next` stays on this write,
        // and the later ones wait with it.
        if (s1 == 0)
            break; // still being written: read it next time
        if (s1 != next + 1) {
            ++lost; // overwritten by a later write
            continue;
        }
        WriteEntry copy;
        // Leaves out the first 8 bytes, the atomic seq, which is loaded separately. A change to
        // the head of WriteEntry must keep this offset right.
        std::memcpy(reinterpret_cast<char*>(&copy) + 8, reinterpret_cast<char*>(e) + 8,
                    sizeof(WriteEntry) - 8);
        std::atomic_thread_fence(std::memory_order_acquire);
        // A changed number means a writer took the entry during the copy, which may then mix two
        // writes. The fence keeps this check after the copy.
        if (e->seq.load(std::memory_order_relaxed) != s1) {
            ++lost;
            continue;
        }
        WriteRecord r;
        r.sequence = next;
        // The kind comes from shared memory, so it is range-checked before the cast; other numbers
        // are reported as Setting.
        r.kind = (copy.kind >= WriteRecord::Setting && copy.kind <= WriteRecord::Command)
                     ? WriteRecord::Kind(copy.kind)
                     : WriteRecord::Setting;
        if (copy.slot < impl_->tags.size()) {
            r.symbol = impl_->tags[copy.slot]->def.symbol;
            r.instanceId = impl_->tags[copy.slot]->def.instanceId;
        }
        r.ionMode = copy.ionMode;
        r.relation = copy.relation;
        r.requested = copy.requested;
        r.applied = copy.applied;
        r.timeUs = copy.timeUs;
        r.pid = copy.pid;
        out.push_back(r);
    }
    return out;
}

// Counts writes since the block was made, not those still in the ring. Used as the starting `next`
// for takeWrites, it skips everything earlier.
uint64_t PropertyDirectory::writeCount() const {
    auto m = impl_->mapping();
    return m ? m->at<Header>(0)->ringHead.load(std::memory_order_acquire) : 0;
}

int32_t PropertyDirectory::ionMode() const {
    auto m = impl_->mapping();
    return m ? m->at<Header>(0)->ionMode.load() : kNoIonMode;
}

// Changes the shared mode only: the tags already on slots stay, and waiters are not woken.
void PropertyDirectory::setIonMode(int32_t mode) {
    if (auto m = impl_->mapping())
        m->at<Header>(0)->ionMode.store(mode);
}

int32_t PropertyDirectory::polarity() const {
    auto m = impl_->mapping();
    return m ? m->at<Header>(0)->polarity.load() : 1;
}

// Any nonzero argument is stored as 1, so -1 also counts as positive.
void PropertyDirectory::setPolarity(int32_t polarity) {
    if (auto m = impl_->mapping())
        m->at<Header>(0)->polarity.store(polarity ? 1 : 0);
}

// Read this before looking at values and pass it to waitForChange; a change made in between then
// ends the wait at once. Compare for equality only, since the count wraps.
uint32_t PropertyDirectory::changeCounter() const {
    auto m = impl_->mapping();
    return m ? m->at<Header>(0)->changeCounter.load(std::memory_order_acquire) : 0;
}

// Steps on every publish and write of the property. A stale handle gives 0, the same as a block
// that cannot be used.
uint32_t PropertyDirectory::sequenceOf(const RIOPropertyTag* handle) const {
    if (!impl_->valid(handle))
        return 0;
    auto m = impl_->mapping();
    Slot* s = m ? slotOf(*m, handle->slot) : nullptr;
    return s ? s->seq.load(std::memory_order_acquire) : 0;
}

int32_t PropertyDirectory::ionModeOf(const RIOPropertyTag* handle) const {
    if (!impl_->valid(handle))
        return kNoIonMode;
    auto m = impl_->mapping();
    Slot* s = m ? slotOf(*m, handle->slot) : nullptr;
    return s ? s->ionMode.load(std::memory_order_acquire) : kNoIonMode;
}

void PropertyDirectory::waitForChange(uint32_t seen, int timeoutMs) const {
    auto m = impl_->mapping();
    if (!m) {
        // Without a block there is no counter to wait on; sleeping for the timeout keeps a polling
        // loop from spinning.
        std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs > 0 ? timeoutMs : 0));
        return;
    }
    shm::futexWait(m->at<Header>(0)->changeCounter, seen, timeoutMs);
}

// Takes the value in the gauge's own units, log10 mbar on a log scale. The lock covers only the
// slot lookup, because mapping() takes it again.
bool PropertyDirectory::setGaugeValue(int gaugeIndex, double value) {
    uint32_t slot;
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        if (gaugeIndex < 0 || size_t(gaugeIndex) >= impl_->gaugeRecords.size())
            return false;
        slot = impl_->gaugeRecords[size_t(gaugeIndex)]->valueSlot;
    }
    auto m = impl_->mapping();
    Slot* s = m ? slotOf(*m, slot) : nullptr;
    if (!s)
        return false;
    s->bits.store(std::bit_cast<uint64_t>(value), std::memory_order_relaxed);
    s->seq.fetch_add(1, std::memory_order_release);
    bump(m->at<Header>(0));
    return true;
}

// Returns 0.0 on failure, which on a log scale also reads as 1 mbar, so the result alone does not
// show an error.
double PropertyDirectory::gaugeValue(int gaugeIndex) const {
    uint32_t slot;
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        if (gaugeIndex < 0 || size_t(gaugeIndex) >= impl_->gaugeRecords.size())
            return 0.0;
        slot = impl_->gaugeRecords[size_t(gaugeIndex)]->valueSlot;
    }
    auto m = impl_->mapping();
    Slot* s = m ? slotOf(*m, slot) : nullptr;
    return s ? std::bit_cast<double>(s->bits.load(std::memory_order_acquire)) : 0.0;
}

// Removes the block's name and drops this process's mapping. The definition stays loaded, so the
// next value access opens the store again.
void PropertyDirectory::removeShared() {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    if (!impl_->storeName.empty())
        shm::unlinkObject(impl_->storeName);
    impl_->map.reset();
}

std::vector<GaugeRecord*> ionwright::rio::gauges() {
    auto& I = PropertyDirectory::instance().impl();
    I.autoLoad(PropertyDirectory::instance());
    std::lock_guard<std::mutex> lock(I.mutex);
    std::vector<GaugeRecord*> out;
    for (auto& g : I.gaugeRecords)
        out.push_back(g.get());
    return out;
}

// Compares addresses without reading through the pointer, so a stale gauge can be passed.
bool ionwright::rio::gaugeValid(const VacuumGaugeTag* gauge) {
    auto& I = PropertyDirectory::instance().impl();
    std::lock_guard<std::mutex> lock(I.mutex);
    for (auto& g : I.gaugeRecords)
        if (g.get() == gauge)
            return I.loaded;
    return false;
}

// The C-style directory operations.

RIOPropertyTag* getPropertyHandleFromSymbol(const char* symbol) {
    // Tested before the call because building a std::string from a null pointer is undefined.
    if (!symbol || !*symbol)
        return nullptr;
    return PropertyDirectory::instance().find(symbol);
}

// Gives 0.0 for a stale handle or an unusable block, which can also be a real value.
double rioPropertyGetLastTransferVal(RIOPropertyTag* handle) {
    auto& I = PropertyDirectory::instance().impl();
    if (!I.valid(handle))
        return 0.0;
    auto m = I.mapping();
    Slot* s = m ? slotOf(*m, handle->slot) : nullptr;
    return s ? std::bit_cast<double>(s->bits.load(std::memory_order_acquire)) : 0.0;
}

// Either pointer may be null. The outputs are set to 0 on failure too, so only the return value
// shows whether the limits are real.
int rioPropertyGetLimits(RIOPropertyTag* handle, double* minimum, double* maximum) {
    const PropertyDefinition* d = PropertyDirectory::instance().definitionOf(handle);
    if (minimum)
        *minimum = d ? d->minimum : 0.0;
    if (maximum)
        *maximum = d ? d->maximum : 0.0;
    return d ? 1 : 0;
}

int rioPropertyGetLimits(RIOPropertyTag* handle, double& minimum, double& maximum) {
    return rioPropertyGetLimits(handle, &minimum, &maximum);
}

int rioPropertyGetInstanceId(RIOPropertyTag* handle) {
    const PropertyDefinition* d = PropertyDirectory::instance().definitionOf(handle);
    return d ? d->instanceId : 0;
}

const char* rioPropertyGetInstanceName(RIOPropertyTag* handle) {
    const PropertyDefinition* d = PropertyDirectory::instance().definitionOf(handle);
    return d ? d->displayName.c_str() : "";
}

namespace {
// A stale handle is of no kind: all four tests below give 0 for it.
int isKind(RIOPropertyTag* handle, PropertyKind kind) {
    const PropertyDefinition* d = PropertyDirectory::instance().definitionOf(handle);
    return d && d->kind == kind ? 1 : 0;
}
} // namespace

int rioPropertyIsSetting(RIOPropertyTag* handle) {
    return isKind(handle, PropertyKind::Setting);
}
int rioPropertyIsReadback(RIOPropertyTag* handle) {
    return isKind(handle, PropertyKind::Readback);
}
int rioPropertyIsStatus(RIOPropertyTag* handle) {
    return isKind(handle, PropertyKind::Status);
}
int rioPropertyIsCommand(RIOPropertyTag* handle) {
    return isKind(handle, PropertyKind::Command);
}

const char* rioStatusPropertyGetMessage(RIOPropertyTag* handle) {
    const PropertyDefinition* d = PropertyDirectory::instance().definitionOf(handle);
    if (!d || d->kind != PropertyKind::Status)
        return nullptr;
    double v = rioPropertyGetLastTransferVal(handle);
    // Converting an out-of-range double to int is undefined. Written as a negated test so that NaN
    // is refused too.
    if (!(v > -2147483648.0 && v < 2147483648.0))
        return nullptr;
    // The conversion drops the fraction, so 4.9 looks up the text for 4.
    auto it = d->messages.find(int(v));
    return it == d->messages.end() ? nullptr : it->second.c_str();
}

// Looks among the properties first, so a property wins over a gauge with the same symbol. On 0 the
// output is left untouched.
int iniFileGetInstanceIdFromSymbol(const char* symbol, int* instanceId) {
    if (!symbol || !*symbol)
        return 0;
    if (RIOPropertyTag* t = PropertyDirectory::instance().find(symbol)) {
        if (instanceId)
            *instanceId = rioPropertyGetInstanceId(t);
        return 1;
    }
    for (GaugeRecord* g : rio::gauges()) {
        if (g->def.symbol == symbol) {
            if (instanceId)
                *instanceId = g->nInstance;
            return 1;
        }
    }
    return 0;
}

int iniFileGetInstanceIdFromSymbol(const char* symbol, int& instanceId) {
    return iniFileGetInstanceIdFromSymbol(symbol, &instanceId);
}
