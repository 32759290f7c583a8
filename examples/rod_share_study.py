"""The rod's share of the lamp's light against the rod's radius r2 and against the semi-axis b.

    PYTHONPATH=build/python /usr/bin/python3 examples/rod_share_study.py [--points N]
        [--model sweep|analyse] [--rays N] [--output rod_share.png]

Two studies of the window's default cavity, one parameter varied in each, drawn side by side
and saved as a PNG (no display needed).
"""

import argparse

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy  # noqa: E402

import orvane  # noqa: E402

# The share each model gives, in percent, with its 95% half-width where it has one.
SHARE = {"sweep": ("target_percent", None), "analyse": ("rod", "rod_half_width")}


def rod_share_studies(points, model="sweep", rays=200_000, client=None):
    """The two studies as DataFrames: varied r2 (b fixed), varied b (r2 fixed)."""
    options = {} if model == "sweep" else {"rays": rays, "seed": 1}
    by_r2 = orvane.study({"r2": numpy.linspace(1.0, 4.0, points)}, model=model, client=client,
                         **options)
    by_b = orvane.study({"b": numpy.linspace(7.5, 10.4, points)}, model=model, client=client,
                        **options)
    return by_r2, by_b


def plot_rod_share(by_r2, by_b, model, path):
    """Draws the rod's share against r2 and against b and saves the figure at ``path``."""
    share, half_width = SHARE[model]
    scale = 1 if model == "sweep" else 100  # the analysis gives fractions
    figure, axes = plt.subplots(1, 2, figsize=(10, 4), sharey=True)
    for ax, frame, parameter in ((axes[0], by_r2, "r2"), (axes[1], by_b, "b")):
        ran = frame.dropna(subset=[share])
        y = scale * ran[share]
        ax.plot(ran[parameter], y, marker=".")
        if half_width:
            hw = scale * ran[half_width]
            ax.fill_between(ran[parameter], y - hw, y + hw, alpha=0.3, label="95% interval")
            ax.legend()
        ax.set_xlabel(parameter)
        ax.grid(True)
    axes[0].set_ylabel("absorbed by the rod (%)")
    figure.suptitle(f"The rod's share ({model}), a = 10.71, r1 = 2")
    figure.tight_layout()
    figure.savefig(path, dpi=100)
    plt.close(figure)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--points", type=int, default=31)
    parser.add_argument("--model", choices=("sweep", "analyse"), default="sweep")
    parser.add_argument("--rays", type=int, default=200_000)
    parser.add_argument("--output", default="rod_share.png")
    args = parser.parse_args()
    by_r2, by_b = rod_share_studies(args.points, args.model, args.rays)
    plot_rod_share(by_r2, by_b, args.model, args.output)
    print(f"wrote {args.output}")


if __name__ == "__main__":
    main()
