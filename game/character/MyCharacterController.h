#pragma once
// The player's character: run speed, drag steering, balance beam, falls, the short jump, the cannon
// and two-bomb power-ups, the run-up and flight to the castle, the power phase, the egg count and
// the level-result state that enemies, the castle and the level end read and write.
#include "platform/core/Behaviour.h"

namespace fx {
class Material;
}

class GameSetup;
class CameraFollow;

class MyCharacterController : public fx::BehaviourT<MyCharacterController> {
  public:
    FX_BEHAVIOUR(MyCharacterController);

    /// Uniform scale of an egg held in the hand, and the seconds it takes to grow to it.
    static constexpr float kHeldEggScale = 0.6f;
    static constexpr float kHeldEggSeconds = 0.1f;
    /// The cannon power-up fires a shot every this many seconds.
    static constexpr float kCannonInterval = 0.4f;

    // --- scene-set references to parts of the character and of the level ---
    fx::Obj anim; // object with the animator
    fx::Ref<CameraFollow> cameraFollow;
    fx::Obj cloth; // object with the outfit's cloth component
    fx::Obj rig, mesh, rigPelvis, handSocket, bulletSocket, water;
    fx::Obj bombCountText; // UI text
    fx::Obj powerGO;
    fx::Obj powerFill; // UI image; its fill amount is the charged power
    fx::Obj egletSpawn, eglet1, eglet2, crown, cannon, mainMusicLoop;
    fx::Material* eggMaterial = nullptr;
    fx::Vec3List point{3, fx::Vec3(0)};          // final flight curve
    fx::Vec3List shortJumpPoint{3, fx::Vec3(0)}; // short jump curve

    // --- set by the castle placement ---
    fx::Obj castle, toExplodePos, cagePos;

    // --- scene-set templates ---
    fx::Obj bomb, targetShow, plusText, minusText, destroyParticle, damagedParticle, castleExplode,
        getPowerUp, diamondGet, bullet, particleExplode, area;

    // --- scene-set audio sources (objects with an audio source) ---
    fx::Obj bombCollectSound, hitSound, bombSound, gameEndSound, gameEndSound2, gameEndSound3, powerUp, crack,
        jumpSound, countDown, kingSound, takla, dengeSound, cannonGetSound, collectCoin, explosionPrize;

    // --- run and movement state ---
    fx::Ref<GameSetup> gs;
    float speed = 0;
    bool clicked = false;
    float mousePosx = 0;
    float mousePosxMoved = 0;
    bool canMove = false;
    bool pushing = false;
    bool denge = false;
    float midDenge = 0;
    bool droppingDown = false;
    bool dropToLeft = false;
    bool speedUpTemp = false;
    bool shortJump = false;
    float shortJumpCount = 0;
    fx::Vec3 jumpEndPos{0};
    bool force = false;
    bool jump = false;
    float count = 0;
    bool started = false;
    bool saveTheGirl = false;
    bool soundDecrease = false;
    bool scale = false;
    bool powerTap = false;
    bool donce = false;

    // --- eggs and power-ups ---
    int bombCount = 10;
    int startBombCount = 0;
    float attackSpeed = 0;
    float areaOfEffect = 0;
    bool eggUpgrade = false;
    bool gunUpgrade = false;
    fx::Obj tMin;
    bool powerUp_cannon = false;
    float cannonTimer = 0.4f;
    float cannonTimerFinish = 0;
    bool powerUp_twoBomb = false;
    float powerUpTwoTimer = 0;
    float radius = 0;
    float power = 0;

    // --- level result, kept here for the other behaviours ---
    bool exploded = false;
    bool bombed = false;
    bool gameWon = false;
    int castlePlayerEnemyKill = 0;
    int killedCountDeleted = 0;
    int splashes = 0;
    int healCount = 0;

    template <class V> void Reflect(V& v) {
        v("anim", anim);
        v("cameraFollow", cameraFollow);
        v("cloth", cloth);
        v("rig", rig);
        v("mesh", mesh);
        v("rigPelvis", rigPelvis);
        v("handSocket", handSocket);
        v("bulletSocket", bulletSocket);
        v("water", water);
        v("bombCountText", bombCountText);
        v("powerGO", powerGO);
        v("powerFill", powerFill);
        v("egletSpawn", egletSpawn);
        v("eglet1", eglet1);
        v("eglet2", eglet2);
        v("crown", crown);
        v("cannon", cannon);
        v("mainMusicLoop", mainMusicLoop);
        v("eggMaterial", eggMaterial);
        v("point", point);
        v("shortJumpPoint", shortJumpPoint);
        v("castle", castle);
        v("toExplodePos", toExplodePos);
        v("cagePos", cagePos);
        v("bomb", bomb);
        v("targetShow", targetShow);
        v("plusText", plusText);
        v("minusText", minusText);
        v("destroyParticle", destroyParticle);
        v("damagedParticle", damagedParticle);
        v("castleExplode", castleExplode);
        v("getPowerUp", getPowerUp);
        v("diamondGet", diamondGet);
        v("bullet", bullet);
        v("particleExplode", particleExplode);
        v("area", area);
        v("bombCollectSound", bombCollectSound);
        v("hitSound", hitSound);
        v("bombSound", bombSound);
        v("gameEndSound", gameEndSound);
        v("gameEndSound2", gameEndSound2);
        v("gameEndSound3", gameEndSound3);
        v("powerUp", powerUp);
        v("crack", crack);
        v("jumpSound", jumpSound);
        v("countDown", countDown);
        v("kingSound", kingSound);
        v("takla", takla);
        v("dengeSound", dengeSound);
        v("cannonGetSound", cannonGetSound);
        v("collectCoin", collectCoin);
        v("explosionPrize", explosionPrize);
        v("gs", gs);
        v("speed", speed);
        v("clicked", clicked);
        v("mousePosx", mousePosx);
        v("mousePosxMoved", mousePosxMoved);
        v("canMove", canMove);
        v("pushing", pushing);
        v("denge", denge);
        v("midDenge", midDenge);
        v("droppingDown", droppingDown);
        v("dropToLeft", dropToLeft);
        v("speedUpTemp", speedUpTemp);
        v("shortJump", shortJump);
        v("shortJumpCount", shortJumpCount);
        v("jumpEndPos", jumpEndPos);
        v("force", force);
        v("jump", jump);
        v("count", count);
        v("started", started);
        v("saveTheGirl", saveTheGirl);
        v("soundDecrease", soundDecrease);
        v("scale", scale);
        v("powerTap", powerTap);
        v("donce", donce);
        v("bombCount", bombCount);
        v("startBombCount", startBombCount);
        v("attackSpeed", attackSpeed);
        v("areaOfEffect", areaOfEffect);
        v("eggUpgrade", eggUpgrade);
        v("gunUpgrade", gunUpgrade);
        v("tMin", tMin);
        v("powerUp_cannon", powerUp_cannon);
        v("cannonTimer", cannonTimer);
        v("cannonTimerFinish", cannonTimerFinish);
        v("powerUp_twoBomb", powerUp_twoBomb);
        v("powerUpTwoTimer", powerUpTwoTimer);
        v("radius", radius);
        v("power", power);
        v("exploded", exploded);
        v("bombed", bombed);
        v("gameWon", gameWon);
        v("castlePlayerEnemyKill", castlePlayerEnemyKill);
        v("killedCountDeleted", killedCountDeleted);
        v("splashes", splashes);
        v("healCount", healCount);
    }

    // --- engine calls ---
    void Awake() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnTriggerEnter(fx::GameObject& other) override;

    // --- operations used by other behaviours (the run issue builds movement; combat builds these) ---
    /// Applies the shop levels: template scales, "attackSpeed", the starting egg count and the size.
    void Upgrade();
    /// The single place the egg count changes.
    void Count(int count, bool damage, bool ball);
    /// Picks the nearest unmarked enemy ahead within 15 units and raises "attack" for it.
    void GetClosestEnemy();
    /// The throw clip's event: one, two or three eggs at the target, one egg spent.
    void Throw();
    /// The castle blast: the power bar's force over a radius grown by the eggs carried.
    void Bomb();
    /// Shows the held egg again 0.2 s after a throw.
    fx::Co spawnBack();
    /// Shrinks a floating count text away and removes it.
    fx::Co EaseFinishPlusText(fx::Obj text);
    /// Removes a castle enemy 1.5 s after the blast flung it.
    fx::Co SplashDelay(fx::Obj rb);
    /// Brings time back to full speed after the blast and starts the finish.
    fx::Co timeScaleChange();

    // --- finish sequences (CharacterFinish.cpp) ---
    /// The finish after the castle blast: the bonus result, or the girl saved or not.
    fx::Co EndGame();
    /// Death by running out of eggs: the character vanishes, the fail screen follows 1 s later.
    fx::Co EndGameDie();
    /// A fall off the track: waits 2 s while the character falls, then ends the run as a death.
    fx::Co EndGameDrop();
    /// The character has reached the lowered cage: the cage opens and everyone dances.
    void SetOnFinishSaveTheGirl();
    /// After the rescue: the interstitial rule, the review prompt on chosen castles, the result.
    fx::Co GirlSaveFinish();
    /// The character has reached the hanging cage of a castle not cleared: the girl despairs.
    void SetOnFailSaveTheGirl();
    /// After the failed rescue: the interstitial rule, then the result.
    fx::Co GirlSaveFinishFail();

    // --- trigger contacts' short sequences (CharacterContacts.cpp) ---
    /// Lowers "shortJump" 0.1 s after a short jump began.
    fx::Co jumpFinish();
    /// Stops the level music 2 s after the jump towards the castle.
    fx::Co musicSetActive();
    /// Ends a double speed 0.5 s after its pickup.
    fx::Co speedUpTempFinish();

  private:
    /// Losing balance on a beam: the fall to the left (towards -x) or to the right.
    void StartFall(bool toLeft);
    /// A kill zone or a step off the beam: the same fall, begun by a contact.
    void DropByContact(bool toLeft);
    /// The pickup effect of the cannon and two-bomb power-ups, following the character for 4 s.
    void PlacePowerUpEffect();
    /// The "speedDown" contact: the jump towards the castle and the tap hint.
    void JumpToCastle();
};
